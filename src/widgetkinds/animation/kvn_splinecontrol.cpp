/*
 * Keeps an editable curve as a list of pivots ordered by x and gives its y for any x. Edits move
 * the pivots; constrain_pivots then restores their order and, through mark_dirty, drops everything
 * derived from them. An evaluation looks in its cache first, then rebuilds the table from the
 * pivots if it is dirty, wraps x by the loop mode and reads the table. Pivots and the zoom control
 * report to receive_notification, which passes each report on to the curve's own target.
 */
#include "widgetkinds/animation/kvn_splinecontrol.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "foundation/config/kvn_config.h"
#include "foundation/math/kvn_timecode.h"
#include "foundation/report/kvn_translation.h"
#include "widgets/addresses/kvn_widgetregistry.h"
#include "widgets/kvn_app_context.h"

namespace {

// The least distance in x that constrain_pivots keeps between neighbours; apply_rebuild_rules
// holds the active pivot to the wider 0.01.
constexpr double spline_min_gap = static_cast<double>(1e-5f);
constexpr double spline_drag_gap = 0.01;

const kvn_splinecontrol::point_list& spline_diagonal() {
    static const kvn_splinecontrol::point_list points{{0.0, 0.0}, {0.25, 0.25}, {0.5, 0.5}, {0.75, 0.75}, {1.0, 1.0}};
    return points;
}

// The table kind of a curve type; -1 for an unknown type.
int spline_table_kind(std::int32_t type, std::size_t count) {
    switch (type) {
        case kvn_splinecontrol::akima: return vec3_curve::kind_akima;
        case kvn_splinecontrol::bezier: return vec3_curve::kind_bezier;
        // The smooth kind is used from three points on; with fewer the curve is a straight line.
        case kvn_splinecontrol::catmull: return count < 3 ? vec3_curve::kind_linear : vec3_curve::kind_overhauser;
        case kvn_splinecontrol::linear: return vec3_curve::kind_linear;
        case kvn_splinecontrol::flat: return vec3_curve::kind_step;
        default: return -1;
    }
}

}  // namespace

// Static, so one request flag serves all curves; a pivot's notification of kind 7 raises it.
bool kvn_splinecontrol::popup_request = false;

kvn_splinecontrol::kvn_splinecontrol() : kvn_splinecontrol(spline_diagonal()) {}

kvn_splinecontrol::kvn_splinecontrol(const point_list& points)
    : x_caption(translate("X Value")), y_caption(translate("Y Value")) {
    // The order matters: rebuild_curve saves the pivots that set_curve has just made as the state
    // reset_curve returns to.
    set_curve(points, loop_hold, catmull);
    rebuild_curve();
    record_state(kvn_undo_mode::record);
}

// Going through clear_pivots also takes the pivots out of the selection and queues their removal
// from the top layer.
kvn_splinecontrol::~kvn_splinecontrol() { clear_pivots(); }

const std::array<const char*, 5>& kvn_splinecontrol::type_names() {
    static const std::array<const char*, 5> names{"Akima", "Bezier", "Catmull", "Linear", "Flat"};
    return names;
}

// ---- the curve ---------------------------------------------------------------

void kvn_splinecontrol::set_curve(const point_list& points, std::int32_t loop, std::int32_t type) {
    clear_pivots();
    loop_mode = loop;
    // With no pivots left this only marks everything dirty, so no cached value of the old curve
    // survives.
    constrain_pivots();
    position = no_position;
    for (const point& p : points) {
        kvn_wptr<kvn_pivot> pivot = create_pivot();
        pivots.push_back(pivot);
        pivot->move_to_d(p);
    }
    curve_type = type;
    // Needed again once the points and the type are in place: it spaces points that came too close
    // or out of order.
    constrain_pivots();
    if (zoom_control) reset_zoom_control();
    labels_dirty = true;
}

kvn_zoompanctrl& kvn_splinecontrol::get_zoom_control() {
    if (!zoom_control) {
        zoom_control = std::make_unique<kvn_zoompanctrl>();
        zoom_control->set_target(self(), zoom_index);
        reset_zoom_control();
    }
    return *zoom_control;
}

// Needs an existing zoom_control: get_zoom_control creates it first, and set_curve tests for it.
void kvn_splinecontrol::reset_zoom_control() {
    zoom_control->zoom_x = zoom_control->zoom_y = 0.8;
    zoom_control->reset_zoom_x = zoom_control->reset_zoom_y = 0.8;
    zoom_control->get_zoom_control().set_value(80);
}

void kvn_splinecontrol::record_state(kvn_undo_mode mode) {
    if (kvn_app_context::current().has_undo_history()) push_undo_state(mode);
}

void kvn_splinecontrol::rebuild_curve() {
    // Moves no pivot: it saves the present points, loop mode and type as the state that
    // reset_curve restores.
    reset_state.points = pivot_points();
    reset_state.loop_mode = static_cast<std::uint32_t>(loop_mode);
    reset_state.curve_type = static_cast<std::uint32_t>(curve_type);
}

void kvn_splinecontrol::reset_curve() {
    curve_type = static_cast<std::int32_t>(reset_state.curve_type);
    // set_curve takes the points by reference, so it gets a copy that stays fixed while the pivots
    // are replaced.
    const reset_state_t kept = reset_state;
    set_curve(kept.points, static_cast<std::int32_t>(kept.loop_mode), static_cast<std::int32_t>(kept.curve_type));
    record_state(kvn_undo_mode::record);
    notify_target(kind_changed);
}

void kvn_splinecontrol::set_loop_mode(std::int32_t mode) {
    loop_mode = mode;
    // The mode moves no pivot but changes the values, so this is called for its mark_dirty, which
    // empties the caches. set_curve_type does the same.
    constrain_pivots();
}

void kvn_splinecontrol::set_curve_type(std::int32_t type) {
    curve_type = type;
    constrain_pivots();
}

// ---- evaluation ------------------------------------------------------------------

namespace {

double spline_wrap(double x, double x0, double x1, std::int32_t loop) {
    const double a = std::clamp(x, 0.0, 1.0);
    // Hold needs no folding, and a span of zero, as with a single pivot, would make the fmod below
    // yield NaN.
    if (!(x0 < x1) || (loop != kvn_splinecontrol::loop_repeat && loop != kvn_splinecontrol::loop_pingpong)) return a;
    const double span = x1 - x0;
    // A million spans are added so that d stays positive for x left of x0. The number is even, so
    // the parity of the turns is kept.
    const double d = a - x0 + span * 1000000.0;
    const double r = std::fmod(d, span);
    if (loop == kvn_splinecontrol::loop_repeat) return x0 + r;
    if (loop == kvn_splinecontrol::loop_pingpong) {
        // Odd turns run backwards. With ends 0.2 and 0.6, x = 0.7 lies 1.25 spans in: repeat gives
        // 0.2 + 0.1 = 0.3, ping-pong 0.2 + (0.4 - 0.1) = 0.5.
        const auto turns = static_cast<long long>(std::floor(d / span));
        return (turns % 2 != 0) ? x0 + (span - r) : x0 + r;
    }
    return a;
}

}  // namespace

double kvn_splinecontrol::wrap_position(double x) const {
    if (pivots.empty()) return std::clamp(x, 0.0, 1.0);
    return spline_wrap(x, pivots.front()->get_position().first, pivots.back()->get_position().first, loop_mode);
}

void kvn_splinecontrol::refresh_table() {
    if (!table_dirty && table) return;
    // Needs at least one pivot, since the ends are read from the list; evaluate and evaluate_y
    // return before this point when there is none.
    std::vector<float> flat_points;
    flat_points.reserve(pivots.size() * 3);
    for (const auto& pivot : pivots) {
        flat_points.push_back(pivot->get_x());
        flat_points.push_back(pivot->get_y());
        flat_points.push_back(0.0f);
    }
    table = std::make_unique<vec3_curve>(3u, static_cast<std::uint32_t>(pivots.size()), flat_points.data());
    // First x, first y, last x, last y. The third value of each point is a filler 0, so the last x
    // sits three places from the end: for the diagonal's 15 floats that is index 12, and its y
    // index 13.
    table_ends = {flat_points.front(), flat_points[1], flat_points[flat_points.size() - 3],
                  flat_points[flat_points.size() - 2]};
    table_dirty = false;
}

float kvn_splinecontrol::evaluate_table(double m) {
    if (table->point_count() == 1) return table_ends[1];
    const int table_kind = spline_table_kind(curve_type, table->point_count());
    if (table_kind < 0) return 0.0f;
    vec3f result = table->point(0);
    table->evaluate(static_cast<float>(m), result, table_kind);
    // A smooth curve can swing past its own points, so the result is held to 0..1.
    return std::clamp(result.y, 0.0f, 1.0f);
}

float kvn_splinecontrol::evaluate_uncached(double x) {
    // Must come first: the tests below read table_ends, which only a refresh brings up to date.
    refresh_table();
    // In hold mode the end values reach outwards: with a first pivot at (0.2, 0.4), an x of 0.1
    // gives 0.4.
    if (loop_mode == loop_hold && x <= table_ends[0]) return table_ends[1];
    if (loop_mode == loop_hold && x >= table_ends[2]) return table_ends[3];
    return evaluate_table(spline_wrap(x, table_ends[0], table_ends[2], loop_mode));
}

kvn_splinecontrol::point kvn_splinecontrol::evaluate(double x) {
    // The cache is asked before the table, so a change of the pivots reaches an x that was already
    // asked for only once the caches are emptied, as mark_dirty does; table_dirty alone does not
    // do that. evaluate_y follows the same path with a cache of its own.
    if (const point* found = value_cache.find(x)) return *found;
    if (pivots.empty()) return {0.0, 0.0};
    const point result{x, evaluate_uncached(x)};
    value_cache.store(x, result);
    return result;
}

float kvn_splinecontrol::evaluate_y(double x) {
    if (const float* found = y_cache.find(x)) return *found;
    if (pivots.empty()) return 0.0f;
    const float y = evaluate_uncached(x);
    y_cache.store(x, y);
    return y;
}

// ---- pivots --------------------------------------------------------------------------

kvn_splinecontrol::point_list kvn_splinecontrol::pivot_points() const {
    point_list points;
    points.reserve(pivots.size());
    for (const auto& pivot : pivots) points.push_back(pivot->get_position());
    return points;
}

kvn_wptr<kvn_pivot> kvn_splinecontrol::create_pivot() {
    auto* pivot = new kvn_pivot(false);
    kvn_wptr<kvn_pivot> ref(pivot);
    pivot->set_x2(0.04f);
    pivot->set_y2(0.04f);
    pivot->clamp_to_unit = true;
    // The index lets receive_notification tell a pivot's reports from those of the zoom control.
    pivot->set_target(self(), pivot_index);
    return ref;
}

void kvn_splinecontrol::clear_pivots() {
    show_middle_labels = false;
    kvn_widgetregistry* registry = kvn_app_context::current().registry();
    for (const auto& pivot : pivots) {
        if (!pivot) continue;
        // Deselected before the list lets go of it, so that the shared pivot selection keeps no
        // pivot of an old curve.
        kvn_pivot::set_selected(pivot.target(), false);
        if (registry) registry->queue_top_layer_removal(kvn_wptr<kvn_widget>(pivot.target()));
    }
    pivots.clear();
    table_dirty = true;
}

// Must follow any change that alters the values. Each flag is lowered by its own reader:
// refresh_table, get_points and update_axis_labels clear theirs when they rebuild.
void kvn_splinecontrol::mark_dirty() {
    vertices_dirty = true;
    samples_dirty = true;
    labels_dirty = true;
    table_dirty = true;
    empty_caches();
}

void kvn_splinecontrol::empty_caches() {
    value_cache.clear();
    y_cache.clear();
}

void kvn_splinecontrol::constrain_pivots() {
    if (pivots.size() >= 2) {
        // Runs from the last but one pivot down to the first; the last never moves. Each is pushed
        // right of its left neighbour, then held left of its right one, and the second rule wins.
        // With x at 0, 0.6, 0.5 and 1, the third moves to 0.60001 and the others stay.
        for (std::size_t k = pivots.size() - 1; k-- > 0;) {
            kvn_pivot& pivot = *pivots[k];
            const double next_x = pivots[k + 1]->get_position().first;
            const double low = k == 0 ? 0.0 : pivots[k - 1]->get_position().first + spline_min_gap;
            const double x = pivot.get_position().first;
            pivot.set_x(static_cast<float>(std::min(next_x - spline_min_gap, std::max(low, x))));
        }
    }
    mark_dirty();
}

void kvn_splinecontrol::apply_rebuild_rules() {
    if (pivots.size() < 2) return;
    kvn_pivot& first = *pivots[0];
    const float second_x = pivots[1]->get_x();
    // The first pivot stays between 0 and the second one's x.
    first.set_x(first.get_x() > second_x ? second_x : std::max(first.get_x(), 0.0f));
    for (std::size_t i = 1; i < pivots.size(); ++i) {
        kvn_pivot& pivot = *pivots[i];
        if (!pivot.is_active()) continue;
        // Only an active pivot is moved, and the right neighbour has the last word: dragged to 0.8
        // between neighbours at 0.5 and 0.75, it passes max(0.51, 0.8) and ends at min(0.74, 0.8)
        // = 0.74.
        pivot.set_x(static_cast<float>(std::max(pivots[i - 1]->get_x() + spline_drag_gap, double{pivot.get_x()})));
        if (i + 1 < pivots.size())
            pivot.set_x(static_cast<float>(std::min(pivots[i + 1]->get_x() - spline_drag_gap, double{pivot.get_x()})));
    }
    table_dirty = true;
}

void kvn_splinecontrol::insert_pivot(point at) {
    for (std::size_t i = 0; i + 1 < pivots.size(); ++i) {
        const double a = pivots[i]->get_position().first;
        const double b = pivots[i + 1]->get_position().first;
        // Looks for the first pair that encloses x, in either order. On the diagonal x = 0.3 lies
        // between 0.25 and 0.5, so the new pivot goes in at index 2. An x outside all pairs
        // inserts nothing.
        if ((a <= at.first && at.first <= b) || (b <= at.first && at.first <= a)) {
            kvn_wptr<kvn_pivot> pivot = create_pivot();
            pivot->set_position({static_cast<float>(at.first), static_cast<float>(at.second)});
            pivots.insert(pivots.begin() + static_cast<std::ptrdiff_t>(i) + 1, pivot);
            constrain_pivots();
            // An x exactly on a pivot fits the pairs on both sides of it; stopping here keeps it
            // to one insertion.
            break;
        }
    }
    record_state(kvn_undo_mode::record);
    notify_target(kind_changed);
}

void kvn_splinecontrol::set_or_insert_pivot(point at) {
    bool any = false;
    for (const auto& pivot : pivots) {
        // Sets each pivot's selection afresh: those closer than 0.01 in x are selected, the rest
        // are not. On the diagonal 0.505 takes the pivot at 0.5, while 0.52 finds none and inserts
        // a new one.
        const bool near = std::fabs(at.first - pivot->get_position().first) < 0.01;
        kvn_pivot::set_selected(pivot.target(), near);
        any = any || near;
    }
    if (any) {
        for (const auto& pivot : pivots) {
            if (!kvn_pivot::is_selected(pivot.target())) continue;
            pivot->set_x(static_cast<float>(at.first));
            pivot->set_y(static_cast<float>(at.second));
        }
        // Works from the selection made above, so it has to follow the move of the selected
        // pivots.
        match_flat_ends();
        record_state(kvn_undo_mode::record);
        constrain_pivots();
    } else {
        for (std::size_t i = 0; i + 1 < pivots.size(); ++i) {
            const double a = pivots[i]->get_position().first;
            const double b = pivots[i + 1]->get_position().first;
            if ((a <= at.first && at.first <= b) || (b <= at.first && at.first <= a)) {
                kvn_wptr<kvn_pivot> pivot = create_pivot();
                pivot->set_position({static_cast<float>(at.first), static_cast<float>(at.second)});
                pivots.insert(pivots.begin() + static_cast<std::ptrdiff_t>(i) + 1, pivot);
                constrain_pivots();
                break;
            }
        }
    }
    notify_target(kind_changed);
}

void kvn_splinecontrol::remove_selected_pivots() {
    if (pivots.size() >= 2) {
        kvn_widgetregistry* registry = kvn_app_context::current().registry();
        // First and last are kept even when selected, so the curve never loses its ends.
        std::vector<kvn_wptr<kvn_pivot>> kept{pivots.front()};
        for (std::size_t i = 1; i + 1 < pivots.size(); ++i) {
            kvn_pivot* pivot = pivots[i].target();
            if (!kvn_pivot::is_selected(pivot)) {
                kept.push_back(pivots[i]);
                continue;
            }
            kvn_pivot::set_selected(pivot, false);
            if (registry) registry->queue_top_layer_removal(kvn_wptr<kvn_widget>(pivot));
        }
        kept.push_back(pivots.back());
        pivots = std::move(kept);
    }
    constrain_pivots();
    record_state(kvn_undo_mode::record);
    notify_target(kind_changed);
}

float kvn_splinecontrol::next_pivot(float x) {
    for (const auto& pivot : pivots) {
        const float px = pivot->get_x();
        // Takes the first match, which is the nearest because the list is ordered by x. Pivots
        // closer than 0.01 are passed over, so a step from 0.245 on the diagonal goes to 0.5 and
        // not to 0.25. Without a match x comes back and the selection stays.
        if (px > x && std::fabs(px - x) >= 0.01f && px - x < 1.1f) {
            kvn_pivot::clear_selection();
            kvn_pivot::set_selected(pivot.target(), true);
            return px;
        }
    }
    return x;
}

float kvn_splinecontrol::previous_pivot(float x) {
    // Larger than any distance within 0..1, so the first pivot left of x is accepted. The
    // selection moves along with each nearer one and ends on the nearest.
    float best = 1.1f;
    float found = x;
    for (const auto& pivot : pivots) {
        const float px = pivot->get_x();
        if (px < x && x - px < best) {
            best = x - px;
            found = px;
            kvn_pivot::clear_selection();
            kvn_pivot::set_selected(pivot.target(), true);
        }
    }
    return found;
}

void kvn_splinecontrol::match_flat_ends() {
    if (curve_type != flat || pivots.size() < 2) return;
    kvn_pivot* first = nullptr;
    kvn_pivot* second = pivots.back().target();
    // Pairs the two pivots whose heights belong together: first and last for repeat, the last two
    // for ping-pong. Hold has no such pair.
    if (loop_mode == loop_repeat) {
        first = pivots.front().target();
    } else if (loop_mode == loop_pingpong) {
        first = pivots[pivots.size() - 2].target();
    } else {
        return;
    }
    const bool first_selected = kvn_pivot::is_selected(first);
    const bool second_selected = kvn_pivot::is_selected(second);
    // With just one of the pair selected, the other takes its y; with both or neither there is no
    // leading side and nothing changes.
    if (first_selected && !second_selected) second->set_y(first->get_y());
    if (second_selected && !first_selected) first->set_y(second->get_y());
}

bool kvn_splinecontrol::has_selected_pivot() const {
    return std::any_of(pivots.begin(), pivots.end(),
                       [](const kvn_wptr<kvn_pivot>& pivot) { return kvn_pivot::is_selected(pivot.target()); });
}

void kvn_splinecontrol::set_selected_pivot_value(double value, bool x_axis) {
    const point range = x_axis ? x_range : y_range;
    const double width = range.second - range.first;
    // Checked before any pivot is touched; a zero width would divide by zero below.
    if (!std::isfinite(value) || !std::isfinite(width) || width == 0.0 || !has_selected_pivot()) return;
    // From axis units to the curve's 0..1: with a range of 0 to 2000, a value of 500 gives 0.25.
    // Values beyond the range stop at its ends.
    const auto unit = static_cast<float>(std::clamp((value - range.first) / width, 0.0, 1.0));
    for (const auto& pivot : pivots) {
        if (!kvn_pivot::is_selected(pivot.target())) continue;
        if (x_axis) {
            pivot->set_x(unit);
        } else {
            pivot->set_y(unit);
        }
    }
    match_flat_ends();
    constrain_pivots();
    // After constrain_pivots, so the label shows where the pivot ended up and not what was asked
    // for.
    update_middle_labels();
    notify_target(kind_changed);
}

// ---- samples ---------------------------------------------------------------------------

std::int32_t kvn_splinecontrol::sample_count(float width_px) {
    // Written as a negation so that NaN gives 0 as well.
    if (!(width_px >= 30.0f)) return 0;
    const auto u = static_cast<std::int32_t>(width_px * 0.5f);
    // One sample for two pixels, rounded down to a multiple of 15: 100 pixels give 50, then 15 * 3
    // = 45.
    return 15 * (std::max(u, 5) / 15);
}

std::vector<float> kvn_splinecontrol::get_points(float width_px) {
    // The width counts only when the samples are rebuilt; otherwise the kept ones are returned.
    // With fewer than two pivots the earlier samples stay.
    if (samples_dirty) {
        samples_dirty = false;
        if (pivots.size() >= 2) {
            // May move the active pivot, so it has to run before the curve is sampled.
            apply_rebuild_rules();
            value_cache.clear();
            const std::int32_t n = sample_count(width_px);
            samples.clear();
            if (n > 0) {
                const float step = 1.0f / static_cast<float>(n);
                float at = 0.0f;
                // Starts at 0 and stops one step short of 1: 45 samples end at 44/45.
                for (std::int32_t k = 0; k < n; ++k) {
                    samples.push_back(evaluate_y(at));
                    at += step;
                }
            }
        }
    }
    return samples;
}

// ---- labels --------------------------------------------------------------------------------

void kvn_splinecontrol::set_x_range(point range) {
    x_range = range;
    labels_dirty = true;
}

void kvn_splinecontrol::set_y_range(point range) {
    y_range = range;
    labels_dirty = true;
}

void kvn_splinecontrol::set_axis_labels(bool time_labels, bool value_labels) {
    show_time_labels = time_labels;
    show_value_labels = value_labels;
}

void kvn_splinecontrol::update_middle_labels() {
    const kvn_pivot* only = nullptr;
    int selected = 0;
    for (const auto& pivot : pivots) {
        if (!kvn_pivot::is_selected(pivot.target())) continue;
        ++selected;
        only = pivot.target();
    }
    // The middle labels show one pivot's position, so they need exactly one selected; this also
    // makes sure that only is not null below.
    show_middle_labels = selected == 1;
    if (!show_middle_labels) return;
    middle_y_value = y_range.first + (y_range.second - y_range.first) * only->get_y();
    middle_x_value = x_range.first + (x_range.second - x_range.first) * only->get_x();
    labels_dirty = true;
}

wxString kvn_splinecontrol::format_axis_value(double value) {
    if (!std::isfinite(value)) return wxString(value < 0.0 ? "-" : " ");
    const double magnitude = std::fabs(value);
    // Fewer decimals for larger values keep the text within a sign and four characters: -12.34
    // becomes "-12.3", and 3.14159 becomes " 3.14".
    const char* format = magnitude >= 1000.0  ? "%4.0f"
                         : magnitude >= 100.0 ? "%3.0f"
                         : magnitude >= 10.0  ? "%2.1f"
                                              : "%1.2f";
    char digits[32];
    std::snprintf(digits, sizeof digits, format, magnitude);
    std::string text(value < 0.0 ? "-" : " ");
    text += digits;
    if (text.size() > 5) text.resize(5);
    return wxString::FromUTF8(text);
}

void kvn_splinecontrol::update_axis_labels() {
    labels_dirty = false;
    // With equal range ends the middle sits at the minimum.
    const double y_middle = show_middle_labels ? middle_y_value : y_range.first;
    const double x_middle = show_middle_labels ? middle_x_value : x_range.first;
    labels[0] = format_axis_value(y_range.first);
    labels[1] = format_axis_value(y_middle);
    labels[2] = format_axis_value(y_range.second);
    // Converting a double outside the range of int32 is undefined, so it is clamped first.
    const auto ms = [](double v) { return static_cast<std::int32_t>(std::clamp(v, -2147483648.0, 2147483647.0)); };
    labels[3] = format_timecode(kvn_app_context::current().config(), ms(x_range.first), kvn_time_timecode);
    labels[4] = format_timecode(kvn_app_context::current().config(), ms(x_middle), kvn_time_timecode);
    labels[5] = format_timecode(kvn_app_context::current().config(), ms(x_range.second), kvn_time_timecode);
}

// ---- notifications ----------------------------------------------------------------------------

void kvn_splinecontrol::notify_target(float notification_kind) {
    const kvn_wptr<kvn_widget> receiver = get_target();
    if (!receiver) return;
    receiver->receive_notification(
        t_widget_notification{static_cast<float>(get_target_index()), 0.0f, 0.0f, notification_kind});
}

void kvn_splinecontrol::receive_notification(const t_widget_notification& notification) {
    const auto id = static_cast<std::int32_t>(notification.id);
    const auto received = static_cast<std::int32_t>(notification.kind);
    float forward = notification.kind;
    if (id == pivot_index) {
        // Whatever the kind, the pivot may have moved: new positions read it.
        table_dirty = true;
        if (received == -1 || received == 1 || received == 48) {
            // Refreshes the labels, the paired flat end and the spacing before the target hears of
            // the move, so the target finds a curve in order.
            update_middle_labels();
            match_flat_ends();
            constrain_pivots();
            // A pivot still being moved is passed on as kind_handle_moving and a finished change
            // as kind_changed; other kinds go on unchanged.
            forward = received == -1 ? kind_handle_moving : kind_changed;
        } else if (received == 7) {
            popup_request = true;
        }
    } else {
        if (id == zoom_index) labels_dirty = true;
        if (received == 1) update_middle_labels();
    }
    notify_target(forward);
}
