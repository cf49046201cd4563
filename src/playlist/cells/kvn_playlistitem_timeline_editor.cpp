// kvn_playlistitem_timeline: the settings tab (position and duration, the
// transport with its scrub slider, the receivers and the field for a new
// one) and the curve window of the active receiver.
#include <algorithm>
#include <cmath>
#include <string>

#include <imgui.h>
#include <wx/intl.h>

#include "foundation/config/kvn_config.h"
#include "foundation/desktop/kvn_layout_units.h"
#include "foundation/math/kvn_timecode.h"
#include "imgui/items/kvn_imgui_text_lines.h"
#include "imgui/items/kvn_imgui_utf8_buffer.h"
#include "imgui/items/kvn_imgui_widget_queries.h"
#include "imgui/values/kvn_imgui_edit_scalar.h"
#include "imgui/values/kvn_imgui_time_fields.h"
#include "playlist/cells/kvn_playlistitem_common_tabs.h"
#include "playlist/cells/kvn_playlistitem_panel.h"
#include "playlist/cells/kvn_playlistitem_timeline.h"
#include "playlist/grid/kvn_playlistcontainer.h"
#include "playlist/kvn_playlist.h"
#include "playlist/kvn_playlist_services.h"
#include "widgets/addresses/kvn_addresscontext.h"
#include "widgets/addresses/kvn_widgetregistry.h"
#include "widgets/kvn_widget_payload.h"
#include "widgets/pivots/kvn_pivot.h"
#include "widgets/undo/undo_group_scope.h"

namespace {
constexpr const char* icon_wrench = "\xef\x82\xad";
constexpr const char* icon_play = "\xef\x81\x8b";
constexpr const char* icon_pause = "\xef\x81\x8c";
constexpr const char* icon_ban = "\xef\x81\x9e";
constexpr const char* icon_step_backward = "\xef\x81\x88";
constexpr const char* icon_step_forward = "\xef\x81\x91";
// 24 hours in milliseconds (24 * 60 * 60 * 1000), the upper limit handed to the duration field.
constexpr int longest_duration_ms = 86400000;

// Returns an owning string, so callers can take c_str() from it within the same expression without
// depending on the lifetime of the wx conversion buffer.
std::string utf8(const wxString& text) { return std::string(text.utf8_str()); }

// A label: the translated text followed by its ImGui identity.
std::string labelled(const char* text, const std::string& identity) { return utf8(wxGetTranslation(text)) + identity; }

// Asks about the last item submitted, so it has to be called straight after the widget it
// describes. The text goes through "%s" so that a percent sign in a translation is not read as a
// format code.
void hover_tooltip(const char* text) {
    if (ImGui::IsItemHovered()) ImGui::SetTooltip("%s", utf8(wxGetTranslation(text)).c_str());
}

// The canonical address of the widget a "kvn_widget" drop on the last item
// brought; empty when none was dropped or it has no address.
wxString dropped_widget_address(kvn_widgetregistry* registry) {
    // Stays empty on every path that finds no usable drop, so callers test only for an empty
    // address.
    wxString address;
    if (ImGui::BeginDragDropTarget()) {
        // With no flags given, ImGui hands over the payload only in the frame in which the mouse
        // button is released. Hovering with a drag therefore yields no address, and a drop yields
        // one once.
        if (const ImGuiPayload* payload = ImGui::AcceptDragDropPayload(kvn_widget_payload_type)) {
            const kvn_wptr<kvn_widget> dropped = widget_from_payload(*payload);
            if (registry && dropped) {
                const kvn_addresscontext_ref context;
                address = registry->address_of(dropped);
            }
        }
        // Belongs inside the if: ImGui allows the End call only after a Begin that returned true.
        // The drag source below follows the same rule.
        ImGui::EndDragDropTarget();
    }
    return address;
}

// The widget dragged in from the main view, as the source of an ImGui drag
// that began outside ImGui.
void offer_dragged_widget(kvn_widget* dragged, const std::string& button_label) {
    // SourceExtern lets the drag start without an ImGui item having been clicked, because the
    // mouse went down in the main view. The button drawn inside is only the preview that follows
    // the cursor.
    if (ImGui::BeginDragDropSource(ImGuiDragDropFlags_SourceExtern)) {
        set_widget_payload(dragged);
        ImGui::Button(button_label.c_str());
        ImGui::EndDragDropSource();
    }
}
}  // namespace

// ---- selection-wide edits ------------------------------------------------------------

void kvn_playlistitem_timeline::apply_data_to_selection(
    const std::function<void(t_playlistitem_timeline_data&)>& change) {
    // This cell is changed first, whether or not it is part of the selection; the loop then skips
    // it so that the change is not applied to it twice.
    change(*this);
    const auto selected = grid().selected_cells();
    for (kvn_playlistitem* cell : selected) {
        // A cross-cast from the cell to its timeline data. It gives null for selected cells of
        // other kinds, which keep their data but are still notified below.
        auto* data = dynamic_cast<t_playlistitem_timeline_data*>(cell);
        if (data && cell != this) change(*data);
    }
    // Notification waits until every cell has its new data, so no cell reacts while part of the
    // selection still holds the old values.
    for (kvn_playlistitem* cell : selected) cell->on_data_changed();
    request_playlistitem_undo_commit(grid());
}

void kvn_playlistitem_timeline::apply_receivers_to_selection(const std::vector<timeline_receiver>& list) {
    // A copy first: the list may be this cell's own.
    const std::vector<timeline_receiver> copy = list;
    // Capturing by reference is enough because the change runs to its end inside this call, while
    // the copy is still alive.
    apply_data_to_selection([&copy](t_playlistitem_timeline_data& data) { data.receivers = copy; });
}

// ---- the tab ------------------------------------------------------------------------------

void kvn_playlistitem_timeline::draw_settings() {
    kvn_playlistitem_panel panel(grid());
    if (ImGui::BeginTabBar("playlist_item_tab_bar")) {
        // ImGui takes the identity from the part after "###" alone, so the tab stays the same tab
        // when the cell's title or the language changes.
        const std::string tab = std::string(icon_wrench) + " " + utf8(get_title()) + "###643";
        if (ImGui::BeginTabItem(tab.c_str())) {
            draw_timeline_editor(panel);
            ImGui::EndTabItem();
        }
        draw_playlistitem_common_tabs(*this);
        ImGui::EndTabBar();
    }
    // Asked after the tabs are drawn, so the state pushed here already contains the edits made in
    // this frame.
    if (panel.commit_undo()) {
        undo_group_scope group(0);
        push_undo_state();
    }
}

void kvn_playlistitem_timeline::draw_timeline_editor(const kvn_playlistitem_panel& panel) {
    const float dpi = get_dpi_scale();
    const auto m = std::trunc(6.0f * dpi);
    // Counts the decimal digits of the duration, with 100000 as the floor so that short timelines
    // do not shrink the fields. The default 30000 is raised to 100000, log10 gives 5, and the
    // result is 6 digits; at a scale of 1 the width w is then 10 + 8 * 6 = 58.
    const int digits = static_cast<int>(std::log10(std::max(duration_ms, 100000))) + 1;
    const auto w = std::trunc(10.0f * dpi + 8.0f * static_cast<float>(digits) * dpi);
    const auto b = std::trunc(50.0f * dpi);
    draw_position_line(w);
    draw_transport_line(m, b);

    // Left column: address field. Right column: the buttons of that receiver. Each complete row
    // advances two columns, so the next one starts on the left again.
    ImGui::Columns(2, "mycolumns", false);
    ImGui::SetColumnWidth(0, panel.label_width());
    ImGui::PushStyleColor(ImGuiCol_Header, ImVec4(0.30f, 0.65f, 1.00f, 0.13f));
    ImGui::PushStyleColor(ImGuiCol_HeaderHovered, ImVec4(0.26f, 0.59f, 0.98f, 0.31f));
    ImGui::PushStyleColor(ImGuiCol_HeaderActive, ImVec4(0.26f, 0.59f, 0.98f, 0.39f));
    // The size is read again on each pass because a row can remove its own receiver or replace the
    // whole list while it is being drawn.
    for (std::size_t i = 0; i < receivers.size(); ++i) draw_receiver_row(i);
    ImGui::PopStyleColor(3);
    draw_new_receiver_field();
    ImGui::NextColumn();
    // Back to one column before anything else is drawn; otherwise the items that follow would land
    // in the receiver table.
    ImGui::Columns(1);
    // Checked after the rows, so a click on a row opens or closes the curve window in the same
    // frame.
    if (curve_window_open) draw_curve_window(panel.quarter_width());
}

void kvn_playlistitem_timeline::draw_position_line(float w) {
    ImGui::AlignTextToFramePadding();
    ImGui::TextUnformatted(utf8(wxGetTranslation("Position(ms):")).c_str());
    ImGui::SameLine();
    ImGui::PushItemWidth(w);
    // The field writes position_ms itself and seek_to_position() then acts on the new value. The
    // max keeps the upper limit from falling below the lower one.
    if (kvn_imgui_drag_int("##sliderMillis", &position_ms, 1000.0f, 0, std::max(0, duration_ms), "%d", 0)) {
        seek_to_position();
    }
    ImGui::PopItemWidth();
    ImGui::SameLine();
    ImGui::TextUnformatted(utf8(format_timecode(config(), position_ms, kvn_time_timecode)).c_str());
    ImGui::SameLine();
    ImGui::Dummy(ImVec2(w, 0.0f));
    ImGui::SameLine();
    ImGui::TextUnformatted(utf8(wxGetTranslation("Duration:")).c_str());
    ImGui::SameLine();
    // Edited as a copy, because the new value must reach the whole selection through
    // apply_data_to_selection() and not just this cell's member.
    int duration = duration_ms;
    ImGui::PushItemWidth(w * 2.0f);
    const bool changed =
        kvn_imgui_time_input_ms("##DurationDragTime", &duration, longest_duration_ms,
                                static_cast<float>(config().get_int("/performance/", "framerate", 30)));
    ImGui::PopItemWidth();
    if (changed) {
        apply_data_to_selection([duration](t_playlistitem_timeline_data& data) { data.duration_ms = duration; });
        // Has to follow the change above: duration_ms now holds the new length, and the curves'
        // time axes are stretched to it. A receiver without a curve is passed over.
        for (timeline_receiver& receiver : receivers) {
            if (receiver.curve) receiver.curve->set_x_range({0.0, static_cast<double>(duration_ms)});
        }
        // The old position may lie beyond a shortened timeline, such as 20000 ms in one cut to
        // 10000 ms, so the position returns to the start.
        position_ms = 0;
    }
}

void kvn_playlistitem_timeline::draw_transport_line(float m, float b) {
    const float dpi = get_dpi_scale();
    const float panel_width = kvn_playlistitem_panel::content_width();
    ImGui::AlignTextToFramePadding();
    draw_play_button();
    ImGui::SameLine();
    // Leaves a margin m on both sides and b for the play button: a panel 400 wide at a scale of 1
    // gives 400 - 12 - 50 = 338.
    const float bar_width = panel_width - 2.0f * m - b;
    ImGui::SetCursorPosX(ImGui::GetCursorPosX() + m);
    ImGui::SetCursorPosY(ImGui::GetCursorPosY() + 5.0f * dpi);
    // A duration of 0 shows an empty bar instead of dividing by zero. Otherwise 7500 ms of 30000
    // ms gives 0.25.
    const float fraction = duration_ms > 0 ? static_cast<float>(position_ms) / static_cast<float>(duration_ms) : 0.0f;
    ImGui::ProgressBar(fraction, ImVec2(bar_width, 5.0f * dpi), "##");

    ImGui::PushItemWidth(panel_width - b);
    ImGui::SetCursorPosX(ImGui::GetCursorPosX() + 30.0f * dpi);
    // Moves back up so that the slider lies over the progress bar. Its frame and border are made
    // transparent below, which leaves the bar visible with the slider's grab on top of it.
    ImGui::SetCursorPosY(ImGui::GetCursorPosY() - 25.0f * dpi);
    ImGuiStyle& style = ImGui::GetStyle();
    // The style object is shared by the whole ImGui context, so the rounding is kept here and put
    // back after the slider; without that, later sliders would change shape too.
    const float kept_rounding = style.GrabRounding;
    style.GrabRounding = 10.0f;
    const ImVec4 clear(0.0f, 0.0f, 0.0f, 0.0f);
    for (const ImGuiCol colour : {ImGuiCol_FrameBgHovered, ImGuiCol_FrameBg, ImGuiCol_FrameBgActive, ImGuiCol_Border})
        ImGui::PushStyleColor(colour, clear);
    const bool scrubbed = kvn_imgui_slider_int("##set_time", &position_ms, 0, std::max(0, duration_ms), "##", 0);
    // The count must match the four colours pushed in the loop above.
    ImGui::PopStyleColor(4);
    style.GrabRounding = kept_rounding;
    ImGui::PopItemWidth();
    // Seeks only after the style, colours and item width are restored, so nothing the seek
    // triggers runs with the slider's temporary settings.
    if (scrubbed) seek_to_position();
    ImGui::SetCursorPosY(ImGui::GetCursorPosY() + 5.0f * dpi);
}

void kvn_playlistitem_timeline::draw_play_button() {
    kvn_playlist& playlist = grid().playlist();
    const bool playing = playlist.is_playing();
    const bool paused = playlist.is_paused();
    // Pause is shown while either the playlist or this timeline runs, unless the playlist is
    // paused. This timeline can count as running even when the playlist is not playing.
    const bool shows_pause = (playing && !paused) || (running && !paused);
    // At the very end there is nothing left to play. A timeline of zero length at position 0 is
    // disabled by the same test.
    ImGui::BeginDisabled(position_ms == duration_ms);
    const bool pressed = ImGui::Button(shows_pause ? icon_pause : icon_play);
    ImGui::EndDisabled();
    if (!pressed) return;
    // A press during playback toggles the whole playlist, not this cell alone. From a standstill
    // the cue pointer moves to this cell's cue first, since the reset reads the pointer to know
    // where to start, and playback begins only after that reset.
    if (playing || running) {
        playlist.toggle_play_pause();
    } else {
        grid().set_cue_pointer(static_cast<std::int32_t>(kvn_position_cue(get_position())));
        grid().reset_all_from(grid().get_cue_pointer());
        grid().play_func(true);
    }
    for (const kvn_wptr<kvn_clip>& clip : get_layer_clips()) {
        // Clips with 1 ms or less left are passed over, as are clips that no longer exist.
        if (clip && clip->get_remaining_ms() > 1.0f) clip->restore_speed();
    }
}

// ---- the receivers --------------------------------------------------------------------

void kvn_playlistitem_timeline::draw_receiver_row(std::size_t index) {
    const std::string number = std::to_string(index);
    timeline_receiver& receiver = receivers[index];
    // Resolved afresh in every frame and stored nowhere, so the marker follows widgets that appear
    // or vanish during playback.
    const bool resolved = static_cast<bool>(resolve_address_now(receiver.address));
    const std::string label = (resolved ? std::string("Edit") : std::string(icon_ban)) + "##" + number;
    kvn_imgui_text_buffer buffer{};
    to_utf8_buffer(buffer, receiver.address);
    // The buffer is refilled from the receiver in every frame, and typed text is taken over only
    // on Enter. Leaving the field in another way keeps the old address.
    if (ImGui::InputText(label.c_str(), buffer.data(), buffer.size(), ImGuiInputTextFlags_EnterReturnsTrue)) {
        std::vector<timeline_receiver> list = receivers;
        // Only the address changes here; the receiver keeps its curve. A dropped widget, further
        // down, replaces the receiver with a new one and a flat curve.
        list[index].address = wxString::FromUTF8(buffer.data());
        apply_receivers_to_selection(list);
    }
    // Moves back up so that the selectable row covers the same line as the text field instead of
    // taking a line of its own.
    ImGui::SetCursorPosY(ImGui::GetCursorPosY() - 22.0f * get_dpi_scale());
    const auto i = static_cast<std::int32_t>(index);
    if (ImGui::Selectable(("##" + number).c_str(), i == active_receiver, ImGuiSelectableFlags_AllowDoubleClick)) {
        // A click on the active receiver toggles the curve window; a click on another one makes it
        // active and makes sure the window is open.
        if (i == active_receiver) {
            curve_window_open = !curve_window_open;
        } else {
            curve_window_open = true;
            active_receiver = i;
        }
    }
    if (ImGui::IsItemHovered() && !resolved) {
        ImGui::SetTooltip("%s", utf8(wxGetTranslation("Cannot resolve this receiver.\nMaybe playback needs to be "
                                                      "started?"))
                                    .c_str());
    }
    kvn_widgetregistry* registry = grid().playlist().services().registry();
    kvn_widget* dragged = registry ? registry->active_widget_ptr() : nullptr;
    const bool from_main_view = dragged && widget_has_address(dragged);
    if (const wxString address = dropped_widget_address(registry); !address.empty()) {
        std::vector<timeline_receiver> list = receivers;
        list[index] = make_receiver(address);
        if (from_main_view) {
            // Ends the drag from the main view. While the registry still names an active widget,
            // the rows would go on offering it as a drag source in the next frame.
            registry->active_widget = {};
            apply_receivers_to_selection(list);
        } else {
            receivers = list;
        }
    } else if (from_main_view) {
        offer_dragged_widget(dragged, labelled("Drag this to receiver text box", "##825"));
    }
    // The edits above may have replaced the list, so the index is checked again before it is used.
    if (index >= receivers.size()) return;
    ImGui::NextColumn();
    // Fetched anew because assigning the list can move its elements, which would leave the
    // reference taken at the top dangling.
    timeline_receiver& shown = receivers[index];
    ImGui::Checkbox(("##rr" + number).c_str(), &shown.auto_keyframe);
    hover_tooltip("Auto keyframe on/off");
    ImGui::SameLine();
    // Only raises a flag on the receiver; no pivot is inserted at this point.
    if (ImGui::Button(("Key##" + number).c_str())) shown.keyframe_requested = true;
    hover_tooltip("Insert pivot at this keyframe");
    ImGui::SameLine();
    // The last receiver cannot be removed. This also keeps the decrement below from going under
    // zero, because the active index can only equal size - 1 when that is at least 1.
    ImGui::BeginDisabled(receivers.size() == 1);
    const bool remove = ImGui::Button(("X##" + number).c_str());
    ImGui::EndDisabled();
    hover_tooltip("Remove this receiver");
    ImGui::NextColumn();
    if (remove) {
        std::vector<timeline_receiver> list = receivers;
        // Keeps the active index inside the shortened list: with three receivers and index 2
        // active, it becomes 1.
        if (active_receiver == static_cast<std::int32_t>(list.size()) - 1) --active_receiver;
        list.erase(list.begin() + static_cast<std::ptrdiff_t>(index));
        apply_receivers_to_selection(list);
    }
}

void kvn_playlistitem_timeline::draw_new_receiver_field() {
    // Starts empty in every frame, so the field is blank again once an address has been entered.
    kvn_imgui_text_buffer buffer{};
    const std::string hint = utf8(wxGetTranslation("Type in or shift-drop receiver here"));
    if (ImGui::InputTextWithHint("##default_timeline_receiver", hint.c_str(), buffer.data(), buffer.size(),
                                 ImGuiInputTextFlags_EnterReturnsTrue)) {
        const wxString address = wxString::FromUTF8(buffer.data());
        // A typed address that names no widget adds nothing. A dropped one needs no such check,
        // since its address comes from the registry.
        if (resolve_address_now(address)) {
            std::vector<timeline_receiver> list = receivers;
            list.push_back(make_receiver(address));
            apply_receivers_to_selection(list);
        }
    }
    kvn_widgetregistry* registry = grid().playlist().services().registry();
    kvn_widget* dragged = registry ? registry->active_widget_ptr() : nullptr;
    const bool from_main_view = dragged && widget_has_address(dragged);
    if (const wxString address = dropped_widget_address(registry); !address.empty()) {
        std::vector<timeline_receiver> list = receivers;
        list.push_back(make_receiver(address));
        if (from_main_view) registry->active_widget = {};
        apply_receivers_to_selection(list);
    } else if (from_main_view) {
        offer_dragged_widget(dragged, labelled("Drag this to receiver text box", "##932"));
    }
    ImGui::SameLine();
    kvn_imgui_help_marker(utf8(wxGetTranslation("Edit or shift-drag widget to the text box")).c_str());
}

// ---- the curve window -------------------------------------------------------------------

void kvn_playlistitem_timeline::draw_curve_window(float quarter_width) {
    const float dpi = get_dpi_scale();
    active_receiver = clamped_active_receiver();
    // Must come before the addresses are collected: on an empty list this call adds the default
    // receiver, so the combo below always has an entry to show.
    timeline_receiver& active = get_active_receiver();
    // The identity after "###" stays constant, so the window keeps its place and size while the
    // address in its title changes.
    const std::string title = utf8(wxGetTranslation("Curve")) + " - " + utf8(active.address) + "###CurveEditorID";
    ImGui::SetNextWindowSizeConstraints(ImVec2(400.0f * dpi, 200.0f * dpi), ImVec2(800.0f * dpi, 400.0f * dpi));
    // Applies only the first time the window appears, and the constraints above still hold: at a
    // scale of 1 the width of 300 is raised to 400 and the height stays 300.
    ImGui::SetNextWindowSize(ImVec2(300.0f * dpi, 300.0f * dpi), ImGuiCond_FirstUseEver);
    if (!ImGui::Begin(title.c_str(), &curve_window_open, 0)) {
        // Unlike the tab bar and the drag calls, Begin needs its End even when it returns false,
        // as it does for a collapsed window. The child window below follows the same rule.
        ImGui::End();
        return;
    }
    kvn_splinecontrol& curve = *active.curve;
    // The value axis comes from the receiver's widget. While there is no target, both axes keep
    // the ranges they had.
    if (active.target) {
        curve.set_x_range({0.0, static_cast<double>(duration_ms)});
        curve.set_y_range(active.target->get_range());
    }
    std::vector<std::string> addresses;
    for (const timeline_receiver& receiver : receivers) addresses.push_back(utf8(receiver.address));
    ImGui::PushItemWidth(ImGui::GetContentRegionAvail().x);
    if (ImGui::BeginCombo("###ActiveReceiver", addresses[static_cast<std::size_t>(active_receiver)].c_str())) {
        for (std::size_t i = 0; i < addresses.size(); ++i) {
            const auto index = static_cast<std::int32_t>(i);
            if (ImGui::Selectable((addresses[i] + "##" + std::to_string(i)).c_str(), index == active_receiver) &&
                index != active_receiver) {
                active_receiver = index;
                // The selected pivots belong to the curve that was shown before, so the selection
                // is dropped when another receiver becomes active.
                kvn_pivot::clear_selection();
            }
        }
        ImGui::EndCombo();
    }
    ImGui::PopItemWidth();
    // Fetched again because the combo may just have changed the active receiver, while the earlier
    // reference still names the previous one.
    timeline_receiver& shown = get_active_receiver();
    // Leaves 120 scaled pixels below the plot for the transport and combo lines.
    if (ImGui::BeginChild("spline_window", ImVec2(0.0f, ImGui::GetContentRegionAvail().y - 120.0f * dpi), false)) {
        bool placed = false;
        shown.curve->draw_imgui("playlistitem_timeline", {0.0f, 0.0f}, true,
                                get_background_curves(ImGui::GetContentRegionAvail().x), &placed);
        if (placed) {
            // The curve gives its position as a fraction of the duration: 0.25 of 30000 ms sets
            // position_ms to 7500 before the seek reads it.
            position_ms = static_cast<std::int32_t>(static_cast<double>(duration_ms) * shown.curve->get_position());
            seek_to_position();
        }
    }
    ImGui::EndChild();
    draw_curve_controls(get_active_receiver(), quarter_width);
    ImGui::End();
}

void kvn_playlistitem_timeline::draw_curve_controls(timeline_receiver& active, float quarter_width) {
    // Holds a share of the curve for the whole method, because the selection-wide edits below may
    // replace receivers while the curve is still in use.
    const std::shared_ptr<kvn_splinecontrol> curve = active.curve;
    const float fraction = duration_ms > 0 ? static_cast<float>(position_ms) / static_cast<float>(duration_ms) : 0.0f;
    ImGui::PushItemWidth(quarter_width);
    ImGui::BeginDisabled(!running);
    if (ImGui::Button(icon_step_backward)) {
        // The curve's pivots are searched by fraction, and the result is scaled back to
        // milliseconds: a pivot at 0.5 of 30000 ms seeks to 15000. The step forward works the same
        // way.
        position_ms = static_cast<std::int32_t>(static_cast<float>(duration_ms) * curve->previous_pivot(fraction));
        seek_to_position();
    }
    ImGui::EndDisabled();
    ImGui::SameLine();
    draw_play_button();
    ImGui::SameLine();
    ImGui::BeginDisabled(!running);
    if (ImGui::Button(icon_step_forward)) {
        position_ms = static_cast<std::int32_t>(static_cast<float>(duration_ms) * curve->next_pivot(fraction));
        seek_to_position();
    }
    ImGui::EndDisabled();
    ImGui::SameLine();
    if (kvn_imgui_drag_int("##drag_time", &position_ms, 10.0f, 0, std::max(0, duration_ms), "%d ms", 0)) {
        seek_to_position();
    }
    ImGui::SameLine();
    ImGui::TextUnformatted(utf8(format_timecode(config(), position_ms, kvn_time_timecode)).c_str());

    ImGui::AlignTextToFramePadding();
    // The combo edits an int copy, so the member changes only through the selection-wide edit,
    // which also requests the undo step.
    int behavior = static_cast<int>(stop_behavior);
    const auto& stops = stop_behavior_labels();
    if (ImGui::Combo(labelled("Stop type", "##1072").c_str(), &behavior, stops.data(),
                     static_cast<int>(stops.size()))) {
        apply_data_to_selection([behavior](t_playlistitem_timeline_data& data) {
            data.stop_behavior = static_cast<std::uint32_t>(behavior);
        });
    }
    ImGui::SameLine();
    int loop_type = static_cast<int>(curve_type);
    const auto& loops = curve_type_labels();
    if (ImGui::Combo(labelled("Loop type", "##1081").c_str(), &loop_type, loops.data(),
                     static_cast<int>(loops.size()))) {
        // The mode itself is set on the shown curve; the call after it records the number in the
        // data of each selected timeline.
        curve->set_loop_mode(loop_type);
        apply_data_to_selection([loop_type](t_playlistitem_timeline_data& data) {
            data.curve_type = static_cast<std::uint32_t>(loop_type);
        });
    }
    ImGui::PopItemWidth();
    ImGui::SameLine();
    // This switch repeats the whole timeline and is separate from the curve's loop mode above. It
    // is edited as a copy for the same reason as the stop type.
    bool looping = loop;
    if (ImGui::Checkbox(labelled("Loop", "##1091").c_str(), &looping)) {
        apply_data_to_selection([looping](t_playlistitem_timeline_data& data) { data.loop = looping; });
    }
}
