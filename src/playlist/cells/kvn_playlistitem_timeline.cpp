/*
 * Plays automation curves: each receiver pairs a widget address with a curve, whose value at the
 * current fraction of the duration is written into the widget. action() marks the start, update()
 * gets the fraction from run_fraction() and passes it to drive_receivers(), and post_action()
 * decides how the run ends. The active receiver's curve also carries the marker. While the
 * playlist is paused, update() reads the fraction back from that marker, which is how
 * seek_to_position() steers a paused run. Widgets are looked up by address when needed, and the
 * reference is kept in the receiver until it is released.
 */
#include "playlist/cells/kvn_playlistitem_timeline.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <regex>
#include <stdexcept>
#include <string>

#include <imgui.h>
#include <tinyxml.h>
#include <wx/intl.h>

#include "clips/layers/kvn_layer.h"
#include "foundation/config/kvn_config.h"
#include "foundation/report/kvn_translation.h"
#include "foundation/xml/kvn_xml_values.h"
#include "playlist/cells/kvn_cell_attributes.h"
#include "playlist/grid/kvn_playlistcontainer.h"
#include "playlist/kvn_playlist.h"
#include "playlist/kvn_playlist_services.h"
#include "playlist/trigger/kvn_playlistitem_trigger.h"
#include "widgets/addresses/kvn_addresscontext.h"
#include "widgets/addresses/kvn_widgetregistry.h"
#include "widgets/pivots/kvn_pivot.h"

namespace {
constexpr const char* timeline_element = "PlaylistItemTimeline";
constexpr const char* receiver_element = "TimelineReceiverElement";
constexpr const char* receiver_attribute = "TimelineReceiver";
constexpr const char* spline_element = "TimelineSpline";
constexpr const char* default_section = "/windows/misc/playlistgrid/plitemdefault";
constexpr const char* default_pivots_key = "timeline_default_pivots";
constexpr float no_marker = kvn_splinecontrol::no_position;

// The address of a layer and what follows it; the first group is the
// layer's own address.
const std::regex& layer_address_pattern() {
    // Matches lower-case text only. "/kvn/track/2/layer/active/opacity" gives
    // "/kvn/track/2/layer/active/" as the first group; a bare layer address does not match,
    // because something must follow its last slash. The pattern is compiled once, at the first
    // call.
    static const std::regex pattern("(/kvn/track/(?:\\d+|active)/layer/(?:\\d+|active)/)(.+)",
                                    std::regex::ECMAScript | std::regex::optimize);
    return pattern;
}
}  // namespace

kvn_playlistitem_timeline::kvn_playlistitem_timeline(kvn_playlistcontainer& grid, std::uint64_t position)
    : kvn_playlistitem(grid, position) {
    Type = type_code;
    if (strong_count() > 0) {
        if (auto* registry = grid.playlist().services().registry()) registry->add_updating_widget(self());
    }
    apply_kind_color();
    if (strong_count() > 0) store_state(self(), kvn_undo_mode::initial_state);
}

// The curves go with the last record that refers to them.
kvn_playlistitem_timeline::~kvn_playlistitem_timeline() = default;

const std::vector<const char*>& kvn_playlistitem_timeline::stop_behavior_labels() {
    static const std::vector<const char*> labels{"stop at last value", "jump to end", "continue to end",
                                                 "go fast to end"};
    return labels;
}

const std::vector<const char*>& kvn_playlistitem_timeline::curve_type_labels() {
    static const std::vector<const char*> labels{"keep", "repeat", "bounce"};
    return labels;
}

kvn_config& kvn_playlistitem_timeline::config() const { return grid().playlist().services().config(); }

std::int64_t kvn_playlistitem_timeline::engine_now() const { return grid().playlist().services().engine_time_ms(); }

// ---- receivers ------------------------------------------------------------------

kvn_wptr<kvn_widget> kvn_playlistitem_timeline::resolve_address_now(const wxString& address) {
    kvn_widgetregistry* registry = grid().playlist().services().registry();
    // Without a registry or an address the result is an empty reference, the same as for an
    // address that names nothing, so callers have to test it before use.
    if (!registry || address.empty()) return {};
    const kvn_addresscontext_ref context;
    try {
        return registry->resolve_address(address);
    } catch (const std::runtime_error&) {
        // The fixture translation found no layer to translate into: the
        // address names nothing now, like any other that does not resolve
        // (the receiver is skipped and the editor marks it).
        return {};
    }
}

std::shared_ptr<kvn_splinecontrol> kvn_playlistitem_timeline::make_default_curve(float value) {
    // Fewer than two pivots make no line; more than a curve element may
    // bring would only eat memory.
    const int count = std::clamp(config().get_int(default_section, default_pivots_key, 2), 2,
                                 static_cast<int>(kvn_splinecontrol::pivot_limit));
    kvn_splinecontrol::point_list points;
    points.reserve(static_cast<std::size_t>(count));
    // The pivots are spread evenly over x from 0 to 1 at one height, which makes a flat line. With
    // 5 pivots the step is 0.25 and x runs through 0, 0.25, 0.5, 0.75 and 1. The lower bound of 2
    // on the count also keeps this divisor from being zero.
    const double step = 1.0 / static_cast<double>(count - 1);
    for (int i = 0; i < count; ++i) {
        points.emplace_back(static_cast<float>(static_cast<double>(i) * step), value);
    }
    auto curve = std::make_shared<kvn_splinecontrol>(points);
    curve->set_x2(5.0f);
    curve->set_name(translate("Spline for the timeline"));
    curve->set_axis_labels(true, true);
    curve->x_caption = translate("Milliseconds");
    return curve;
}

timeline_receiver kvn_playlistitem_timeline::make_receiver(const wxString& address) {
    const kvn_wptr<kvn_widget> widget = resolve_address_now(address);
    // An address that resolves gives the flat curve the widget's default value as its height;
    // otherwise it lies at 0.5. The widget found here is not kept as the receiver's target, which
    // is looked up at first use.
    const float start = widget ? widget->get_default_value() : 0.5f;
    timeline_receiver receiver;
    receiver.curve = make_default_curve(start);
    receiver.address = address;
    return receiver;
}

std::int32_t kvn_playlistitem_timeline::clamped_active_receiver() const {
    if (receivers.empty()) return 0;
    // Only the result is clamped, not the stored index: with 3 receivers, 7 gives 2 and -1 gives
    // 0. An empty list gives 0 as well, which is no valid index then, so code that indexes with it
    // must make sure a receiver exists.
    return std::clamp<std::int32_t>(active_receiver, 0, static_cast<std::int32_t>(receivers.size()) - 1);
}

timeline_receiver& kvn_playlistitem_timeline::get_active_receiver() {
    // Even a plain read can therefore add a receiver to the list. The returned reference points
    // into the vector and does not survive a later insertion that reallocates it, nor a clear.
    if (receivers.empty()) receivers.push_back(make_receiver(default_address));
    return receivers[static_cast<std::size_t>(clamped_active_receiver())];
}

kvn_wptr<kvn_widget> kvn_playlistitem_timeline::resolve_receiver(std::size_t index) {
    timeline_receiver& receiver = receivers.at(index);
    // A target that is set is returned without comparing it with the address, so
    // release_receiver_target() is needed to force a new lookup. An empty one is looked up at each
    // call, so a widget that appears later is still found. An index out of range throws.
    if (!receiver.target) receiver.target = resolve_address_now(receiver.address);
    return receiver.target;
}

void kvn_playlistitem_timeline::release_receiver_target(std::size_t index) { receivers.at(index).target = {}; }

std::vector<kvn_wptr<kvn_clip>> kvn_playlistitem_timeline::get_layer_clips() {
    std::vector<kvn_wptr<kvn_clip>> clips;
    for (const timeline_receiver& receiver : receivers) {
        // The address is lowered because the pattern knows only lower-case names.
        const std::string address(receiver.address.Lower().utf8_str());
        std::smatch match;
        if (!std::regex_match(address, match, layer_address_pattern())) continue;
        const kvn_wptr<kvn_widget> found = resolve_address_now(wxString::FromUTF8(match[1].str()));
        auto* layer = dynamic_cast<kvn_layer*>(found.target());
        if (!layer) continue;
        // Receivers of other widgets, layers that do not resolve and layers without a clip add
        // nothing. Two receivers on the same layer put its clip into the list twice.
        if (kvn_wptr<kvn_clip> clip = layer->get_clip()) clips.push_back(clip);
    }
    return clips;
}

std::vector<std::vector<float>> kvn_playlistitem_timeline::get_background_curves(float width_px) {
    std::vector<std::vector<float>> curves;
    const auto active = static_cast<std::size_t>(clamped_active_receiver());
    for (std::size_t i = 0; i < receivers.size(); ++i) {
        // Receivers without a curve are left out as well as the active one, so a place in the
        // result is not an index into the receivers.
        if (i != active && receivers[i].curve) curves.push_back(receivers[i].curve->get_points(width_px));
    }
    return curves;
}

// ---- running -------------------------------------------------------------------------

void kvn_playlistitem_timeline::start_run(std::int64_t start_ms) {
    start_time_ms = start_ms;
    running = true;
}

void kvn_playlistitem_timeline::end_run() {
    start_time_ms = 0;
    running = false;
}

void kvn_playlistitem_timeline::action() {
    // Both resets matter for a replay: a fast start left from the last run would send
    // run_fraction() into its fast branch, and an old stop request would keep a loop from
    // wrapping.
    fast_start_ms = no_fast_start;
    start_run(engine_now());
    stop_requested = false;
}

// Returns the fraction of the run unclamped and clears running when the end is reached. The caller
// still uses the returned value, so the receivers are driven with the end of their curves in that
// last frame.
double kvn_playlistitem_timeline::run_fraction(bool paused, double active_position) {
    // A timeline without length is at its end at once.
    if (duration_ms <= 0) {
        running = false;
        return 1.0;
    }
    // While paused the marker is the source of the fraction and the clock is ignored, so moving
    // the marker moves the run.
    if (paused) return active_position;
    const double warp = grid().playlist().services().warp_speed();
    // A higher warp speed shortens the pass: 10000 ms at warp 2 take 5000 ms of engine time.
    const double pass_ms = static_cast<double>(duration_ms) / warp;
    const std::int64_t now = engine_now();
    double b = 0.0;
    if (fast_start_ms >= 0) {
        // The fraction reached when the fast finish began is kept, and from there a whole pass
        // takes 1000 ms at warp 1, whatever the duration. With a duration of 10000, a start at 0
        // and the fast finish at 4000, the time 4300 gives 0.4 + 0.3 = 0.7, and the end comes at
        // 4600.
        b = static_cast<double>(fast_start_ms - start_time_ms) / pass_ms +
            static_cast<double>(now - fast_start_ms) / (1000.0 / warp);
        if (b >= 1.0) running = false;
    } else {
        b = static_cast<double>(now - start_time_ms) / pass_ms;
        if (loop && !stop_requested) {
            // Only the part within the current pass counts: 12500 ms into a loop of 10000 ms at
            // warp 1 give 0.25.
            b = std::fmod(b, 1.0);
        } else if (b >= 1.0) {
            running = false;
        }
    }
    return b;
}

void kvn_playlistitem_timeline::update() {
    if (!is_in_active_grid()) return;
    kvn_playlistitem::update();
    const bool paused = grid().playlist().is_paused();
    // While paused the start time moves along with the engine clock, staying position_ms behind
    // it, so the length of the pause does not count as time played.
    if (running && paused) start_time_ms = engine_now() - position_ms;
    kvn_splinecontrol& active = *get_active_receiver().curve;
    if (!running) {
        active.set_position(no_marker);
        return;
    }
    const double b = run_fraction(paused, active.get_position());
    // Before the start (a stop duration longer than the rest) the curve
    // holds its start.
    const double d = std::clamp(b, 0.0, 1.0);
    // During a pause the marker and the position are not written from the clock. The receivers are
    // driven all the same, so that a marker moved by hand reaches the widgets.
    if (!paused) {
        active.set_position(static_cast<float>(d));
        position_ms = static_cast<std::int32_t>(static_cast<double>(duration_ms) * d);
    }
    drive_receivers(d);
}

void kvn_playlistitem_timeline::drive_receivers(double d) {
    // The active curve's marker is read once before the loop and copied to the other curves, which
    // keeps them all at the same place.
    const float marker = get_active_receiver().curve->get_position();
    for (timeline_receiver& receiver : receivers) {
        if (!receiver.curve) continue;
        // The kept reference is used in place: a copy would register with
        // the widget in every frame.
        if (!receiver.target) receiver.target = resolve_address_now(receiver.address);
        if (kvn_widget* widget = receiver.target.target()) drive_receiver(receiver, *widget, d, marker);
    }
}

// Compares the widget's value with the one seen at the end of the last frame. A difference means
// that something else moved the widget, and the curve then does not write. For example, 0.4 was
// left and 0.6 is found: nothing is written and 0.6 becomes the value seen. If the next frame
// finds 0.6 again, the outside change is over and the curve may write once more.
void kvn_playlistitem_timeline::drive_receiver(timeline_receiver& receiver, kvn_widget& widget, double d,
                                               float marker) {
    kvn_splinecontrol& curve = *receiver.curve;
    curve.set_position(marker);
    const auto [x_value, y_value] = curve.evaluate(d);
    const auto x = static_cast<float>(x_value);
    const auto y = static_cast<float>(y_value);
    const float seen = widget.get_value();
    const bool y_changed = y != receiver.last_y;
    receiver.last_y = y;
    const bool x_changed = x != receiver.last_x;
    receiver.last_x = x;
    const bool external = seen != receiver.last_seen_value;
    if (external) receiver.external_change = true;
    // A requested keyframe takes the widget's value as it was found, so it has to come before the
    // curve's own write below.
    if (receiver.keyframe_requested) {
        curve.set_or_insert_pivot({x, seen});
        receiver.keyframe_requested = false;
    }
    if (!external) {
        if (receiver.external_change) {
            // The pivot is set when the outside change has ended, so dragging a widget over many
            // frames leaves one pivot and not one for each frame.
            if (receiver.auto_keyframe) curve.set_or_insert_pivot({x, seen});
            receiver.external_change = false;
        }
        // With the marker at rest neither x nor y changes, so a value set by hand during a pause
        // stays until the marker moves or the curve is edited there. When x changes, the position
        // follows it, which keeps the progress bar in step.
        if (x_changed || y_changed) {
            widget.setValue(y);
            if (x_changed) position_ms = static_cast<std::int32_t>(static_cast<double>(duration_ms) * x);
        }
    }
    // The value is read back instead of taken from y: should the widget limit or round what it is
    // given, comparing with y would look like an outside change in the next frame.
    receiver.last_seen_value = widget.get_value();
}

void kvn_playlistitem_timeline::apply_current_values() {
    running = false;
    for (std::size_t i = 0; i < receivers.size(); ++i) {
        timeline_receiver& receiver = receivers[i];
        if (receiver.curve) {
            if (const kvn_wptr<kvn_widget> widget = resolve_receiver(i)) {
                // Each curve is evaluated at its own marker, so a caller that wants another place,
                // such as the jump to the end, has to set the markers first.
                widget->setValue(static_cast<float>(receiver.curve->evaluate(receiver.curve->get_position()).second));
            }
        }
        // The targets are released even for receivers without a curve, so the next run looks the
        // addresses up again.
        release_receiver_target(i);
    }
}

void kvn_playlistitem_timeline::post_action() {
    switch (stop_behavior) {
        case stop_at_last_value:
            end_run();
            apply_current_values();
            break;
        case jump_to_end:
            // The markers must be at 1 before apply_current_values() evaluates the curves there.
            // The position is set to the full duration as well, so the progress bar shows a
            // finished run.
            for (timeline_receiver& receiver : receivers) {
                if (receiver.curve) receiver.curve->set_position(1.0f);
            }
            end_run();
            position_ms = duration_ms;
            apply_current_values();
            break;
        // The run goes on; from this moment run_fraction() takes its fast branch until the end is
        // reached.
        case go_fast_to_end: fast_start_ms = engine_now(); break;
        default: break;
    }
}

void kvn_playlistitem_timeline::reset_runtime(std::int32_t from_cue, std::set<wxString>& column_texts) {
    kvn_playlistitem::reset_runtime(from_cue, column_texts);
    // A timeline nearer above the cue has set the widgets already.
    if (column_texts.contains(wxString())) {
        running = false;
        return;
    }
    if (get_active_receiver().curve) {
        // A reset from cue 5 puts a timeline at cue 5 or 8 to its start, with position 0 and the
        // curve's value at 0. One at cue 3 counts as played and goes to its end, with the full
        // duration and the value at 1.
        const bool at_or_below = from_cue <= static_cast<std::int32_t>(kvn_position_cue(get_position()));
        position_ms = at_or_below ? 0 : duration_ms;
        const double at = at_or_below ? 0.0 : 1.0;
        bool any_resolved = false;
        for (std::size_t i = 0; i < receivers.size(); ++i) {
            if (!receivers[i].curve) continue;
            if (const kvn_wptr<kvn_widget> widget = resolve_receiver(i)) {
                widget->setValue(static_cast<float>(receivers[i].curve->evaluate(at).second));
                any_resolved = true;
            }
        }
        // Only a timeline above the cue that has really set a widget leaves this mark, which makes
        // timelines handled later with the same set return early. If none of its addresses
        // resolves, the next timeline still gets its turn.
        if (!at_or_below && any_resolved) column_texts.insert(wxString());
    }
    for (std::size_t i = 0; i < receivers.size(); ++i) release_receiver_target(i);
    running = false;
}

void kvn_playlistitem_timeline::set_paused(bool paused) {
    const auto column = static_cast<std::int32_t>(kvn_position_column(get_position()));
    // This reaches the clips started by trigger cells that are running in the same column; other
    // kinds of cells and triggers without a clip are passed over. The timeline's own fields stay
    // untouched, since update() follows the pause state of the playlist.
    for (const kvn_wptr<kvn_playlistitem>& cell : grid().get_running_items(column)) {
        auto* trigger = dynamic_cast<kvn_playlistitem_trigger*>(cell.target());
        if (!trigger) continue;
        if (const kvn_wptr<kvn_clip> clip = trigger->get_running_clip()) clip->set_stopped(paused);
    }
}

void kvn_playlistitem_timeline::seek_to_position() {
    kvn_playlist& playlist = grid().playlist();
    bool pause_clips = false;
    if (!running) {
        finish_other_timelines();
        if (playlist.is_paused()) playlist.toggle_play_pause();
        // The cue pointer is set before the reset, which reads it back as the cue to reset from.
        grid().set_cue_pointer(static_cast<std::int32_t>(kvn_position_cue(get_position())));
        grid().reset_all_from(grid().get_cue_pointer());
        grid().play_func(true);
    } else if (!playlist.is_paused()) {
        // A running timeline is paused first, because update() would otherwise overwrite the new
        // marker from the clock. The flag records that this call did the pausing, so the layers'
        // clips are stopped too; later seeks in the same pause only move them.
        playlist.toggle_play_pause();
        pause_clips = true;
    }
    // Position 2500 of 10000 gives 0.25. A timeline without length goes to its end, as in
    // run_fraction().
    const float fraction = duration_ms > 0 ? static_cast<float>(position_ms) / static_cast<float>(duration_ms) : 1.0f;
    get_active_receiver().curve->set_position(fraction);
    for (const kvn_wptr<kvn_clip>& clip : get_layer_clips()) {
        if (!clip) continue;
        clip->set_position_ms(position_ms);
        if (pause_clips) clip->set_stopped(playlist.is_paused());
    }
}

void kvn_playlistitem_timeline::finish_other_timelines() {
    const std::uint32_t columns = grid().column_count();
    const std::uint32_t cues = grid().cue_count();
    for (std::uint32_t column = 0; column < columns; ++column) {
        for (std::uint32_t cue = 0; cue < cues; ++cue) {
            const kvn_wptr<kvn_playlistitem> cell = grid().get_item(kvn_pack_position(column, cue));
            auto* timeline = dynamic_cast<kvn_playlistitem_timeline*>(cell.target());
            // The other run is not cut off: with a start time of 0 the whole engine time counts as
            // elapsed. Once that exceeds a pass, a run without loop ends in its own update(),
            // which still writes the end values.
            if (timeline && timeline->is_running()) timeline->start_time_ms = 0;
        }
    }
}

// ---- texts, colour, bar -------------------------------------------------------------

void kvn_playlistitem_timeline::reset_cache() {
    kvn_pivot::clear_selection();
    curve_window_open = false;
}

void kvn_playlistitem_timeline::push_undo_state() {
    if (strong_count() > 0) store_state(self(), kvn_undo_mode::record);
}

wxString kvn_playlistitem_timeline::get_description() {
    return wxGetTranslation("This Item will run a Timeline-based Widget Animation");
}

wxString kvn_playlistitem_timeline::get_title() { return wxGetTranslation("Timeline"); }

void kvn_playlistitem_timeline::apply_kind_color() {
    read_kind_color(timeline_element, kvn_playlistitem_color_text(0, 64, 128).utf8_str());
}

void kvn_playlistitem_timeline::update_label() { set_text(CellText.empty() ? get_title() : CellText); }

void kvn_playlistitem_timeline::draw_progress(double& /*progress*/) {
    if (duration_ms <= 0) return;
    const float fraction = static_cast<float>(position_ms) / static_cast<float>(duration_ms);
    if (fraction <= 0.0f) return;
    const auto& rect = get_cell_rect();
    // The rectangle holds left, top, right and bottom. A cell from x 100 to 300 at half the
    // duration gets a bar up to 200, drawn over its lowest fifth. The upper limit of 1 keeps the
    // bar inside the cell.
    const float right = rect[0] + (rect[2] - rect[0]) * std::min(1.0f, fraction);
    ImGui::GetWindowDrawList()->AddRectFilled(ImVec2(rect[0], rect[3] - (rect[3] - rect[1]) * 0.2f),
                                              ImVec2(right, rect[3]), IM_COL32(255, 255, 0, 255));
}

// ---- file element and undo -------------------------------------------------------------

void kvn_playlistitem_timeline::store_xml(TiXmlNode* parent) {
    if (!parent) return;
    TiXmlElement element(timeline_element);
    for (const timeline_receiver& receiver : receivers) {
        TiXmlElement child(receiver_element);
        if (receiver.curve) {
            TiXmlElement spline(spline_element);
            receiver.curve->store_xml(&spline);
            // InsertEndChild copies, so the order runs from the inside out: the spline is filled
            // before it goes into its receiver, and the receiver is complete before it goes into
            // the cell's element.
            child.InsertEndChild(spline);
        }
        child.SetAttribute(receiver_attribute, receiver.address.utf8_str());
        element.InsertEndChild(child);
    }
    TiXmlElement* out = &element;
    const int duration = duration_ms;
    const bool looping = loop;
    const unsigned behavior = stop_behavior;
    const unsigned loop_type = curve_type;
    xml_put_uint(
        xml_put_uint(xml_put_bool(xml_put_int(out, {"TimelineDuration", &duration}), {"TimelineLoop", &looping}),
                     {"TimelineStopBehavior", &behavior}),
        {"TimelineCurveType", &loop_type});
    save(element);
    parent->InsertEndChild(element);
}

void kvn_playlistitem_timeline::load_receiver(const TiXmlElement& element, const wxString& address,
                                              std::int32_t load_mode) {
    // Starting from the default curve gives a receiver without a spline element a usable flat
    // line. A loaded spline replaces that content and is then rebuilt before the receiver joins
    // the list.
    timeline_receiver receiver = make_receiver(address);
    if (const TiXmlElement* spline = element.FirstChildElement(spline_element)) {
        receiver.curve->load_xml(spline, load_mode);
        receiver.curve->rebuild_curve();
    }
    receivers.push_back(std::move(receiver));
}

void kvn_playlistitem_timeline::load_xml(const TiXmlElement* element, std::int32_t load_mode) {
    load_reported(element, "kvn_playlistitem_timeline", [this, load_mode](const TiXmlElement& in) {
        read_cell_int(in, "TimelineDuration", duration_ms);
        read_cell_bool(in, "TimelineLoop", loop);
        // The reader works on a signed number, while the field is unsigned. Presetting the number
        // with the field's value lets that value stand if the reader leaves it alone.
        std::int32_t number = static_cast<std::int32_t>(stop_behavior);
        read_cell_int(in, "TimelineStopBehavior", number);
        stop_behavior = static_cast<std::uint32_t>(number);
        number = static_cast<std::int32_t>(curve_type);
        read_cell_int(in, "TimelineCurveType", number);
        curve_type = static_cast<std::uint32_t>(number);
        // Loading replaces the receivers, so loading into a cell that already has some does not
        // add to them.
        receivers.clear();
        wxString address;
        read_cell_text(in, receiver_attribute, address);
        // Two layouts are accepted. An address on the cell's own element means a single receiver
        // with its spline directly inside; otherwise each receiver has its own child element, the
        // layout that store_xml() writes.
        if (!address.empty()) {
            load_receiver(in, address, load_mode);
            return;
        }
        for (const TiXmlElement* child = in.FirstChildElement(receiver_element); child;
             child = child->NextSiblingElement(receiver_element)) {
            read_cell_text(*child, receiver_attribute, address);
            load_receiver(*child, address, load_mode);
        }
    });
}

t_playlistitem_timeline_undoable_state kvn_playlistitem_timeline::get_undo_state() {
    // The cast copies just the data base part, so a new field is covered by undo only if it is
    // declared in that struct.
    return {common_state(), static_cast<const t_playlistitem_timeline_data&>(*this)};
}

void kvn_playlistitem_timeline::set_undo_state(t_playlistitem_timeline_undoable_state state) {
    set_common_state(state.common);
    static_cast<t_playlistitem_timeline_data&>(*this) = std::move(state.data);
    grid().select_item(kvn_wptr<kvn_playlistitem>(this));
}
