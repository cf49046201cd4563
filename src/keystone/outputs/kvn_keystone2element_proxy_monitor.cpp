/*
 * Shows a system monitor as a proxy in the editor and drives a test window on the real screen.
 * Display data is not held here: each method fetches the record from the shared lists by display
 * number and copes with finding none. Panel edits and drags change only that record;
 * apply_monitor_position() sends it to the system, and sync_geometry() then reads the result back.
 * The test window's frame counter links set_display_mode(), which loads it, with draw_output(),
 * which counts it down, and with the two colour getters, which test it.
 */
#include "keystone/outputs/kvn_keystone2element_proxy_monitor.h"

#include <imgui.h>
#include <cmath>

#include <wx/intl.h>

#include "foundation/desktop/kvn_layout_units.h"
#include "keystone/outputs/kvn_display_record.h"
#include "keystone/outputs/kvn_display_test_window.h"
#include "keystone/outputs/kvn_output_display_modes.h"
#include "keystone/outputs/kvn_output_proxy_lists.h"

namespace {

// The icon font's warning glyph (U+F071).
constexpr const char* proxy_monitor_warning_glyph = "\xef\x81\xb1";
// In the editor's units, where 1 is the height of the main frame.
constexpr float proxy_monitor_label_lift = 0.3f;

// All four fields must agree, so modes of one size at 60 Hz and 75 Hz stay distinct.
bool proxy_monitor_same_mode(const wxVideoMode& a, const wxVideoMode& b) {
    return a.GetWidth() == b.GetWidth() && a.GetHeight() == b.GetHeight() && a.GetDepth() == b.GetDepth() &&
           a.GetRefresh() == b.GetRefresh();
}

}  // namespace

kvn_keystone2element_proxy_monitor::kvn_keystone2element_proxy_monitor(kvn_keystone_editor_link& editor,
                                                                       kvn_output_proxy_lists& lists,
                                                                       int display_number_)
    : kvn_keystone2element_proxy_output_base(editor, lists, type_monitor_proxy), display_number(display_number_) {
    const kvn_display_record* record = get_display_record();
    // The primary monitor gets edit mode 0; other monitors, and a number without a record, get 1.
    set_edit_mode(record && record->is_primary ? 0 : 1);
    if (record) {
        keystone_element_name = record->device_name;
        for (std::size_t index = 0; index < record->video_modes.size(); ++index) {
            mode_labels.push_back(mode_label(record->video_modes[index]));
            // The first match wins, since the index is negative only until then. Without a match
            // it stays -1, which keeps "Change" disabled.
            if (current_mode_index < 0 && proxy_monitor_same_mode(record->video_modes[index], record->current_mode))
                current_mode_index = static_cast<int>(index);
        }
    }
    // Without targets there is no test window, so each use of output_window checks for null.
    if (kvn_output_display_targets* targets = lists.targets()) output_window = targets->make_test_window();
}

kvn_keystone2element_proxy_monitor::~kvn_keystone2element_proxy_monitor() { output_window.reset(); }

void kvn_keystone2element_proxy_monitor::release_test_window() { output_window.reset(); }

wxString kvn_keystone2element_proxy_monitor::mode_label(const wxVideoMode& mode) {
    return wxString::Format("%dx%d/ %dbpp/ %dHz", mode.GetWidth(), mode.GetHeight(), mode.GetDepth(),
                            mode.GetRefresh());
}

void kvn_keystone2element_proxy_monitor::set_current_mode_index(int index) {
    const kvn_display_record* record = get_display_record();
    // An index outside the record's modes is ignored and the earlier selection stays.
    if (!record || index < 0 || static_cast<std::size_t>(index) >= record->video_modes.size()) return;
    current_mode_index = index;
}

kvn_display_record* kvn_keystone2element_proxy_monitor::get_display_record() {
    // Looked up anew at each call, because a refresh of the monitor list may replace the records;
    // do not keep the pointer across one.
    return lists().monitor_record(display_number);
}

wxString kvn_keystone2element_proxy_monitor::get_display_name() {
    const kvn_display_record* record = get_display_record();
    if (!record) return {};
    wxString name = "Monitor: " + record->device_name;
    if (!record->friendly_name.empty()) name += "/" + record->friendly_name;
    if (record->is_primary) name += _(" (Primary)");
    return name;
}

kvn_keystone2element_proxy_output_base::colour4 kvn_keystone2element_proxy_monitor::get_editor_colour() {
    // The chosen colour shows only while the counter is above 0. Otherwise the fill is a faint
    // blue here, and the outline an opaque blue in get_output_colour().
    if (output_window && output_window->frames() > 0) return mode_colour;
    return {0.0f, 0.0f, 1.0f, 0.1f};
}

kvn_keystone2element_proxy_output_base::colour4 kvn_keystone2element_proxy_monitor::get_output_colour() {
    if (output_window && output_window->frames() > 0) return mode_colour;
    return {0.0f, 0.0f, 1.0f, 1.0f};
}

void kvn_keystone2element_proxy_monitor::place_name_label() {
    // Corner 1 is the top left one in the order layout_pivots_from_display() uses.
    const auto [left, top] = corner(1);
    if (name_pivot) name_pivot->set_position_xy(left, top + proxy_monitor_label_lift);
}

void kvn_keystone2element_proxy_monitor::draw_output() {
    if (!output_window) return;
    const int old = output_window->frames();
    output_window->set_frames(old - 1);
    // Tests the value from before the decrement. After a flash sets 20, twenty calls bring it to 0
    // and the twenty-first hides the window. The solid count would last over a year at 60 calls a
    // second.
    if (old == 0) output_window->show(false);
}

void kvn_keystone2element_proxy_monitor::sync_geometry() {
    // The refresh comes before the lookup, so the record fetched is the renewed one.
    lists().refresh_monitor_list();
    const kvn_display_record* record = get_display_record();
    if (!record) return;
    // The pivots carry the monitor's absolute place, so an offset left on the element would shift
    // it twice.
    set_position_xy(0.0f, 0.0f);
    layout_pivots_from_display();
    if (output_window) {
        output_window->place({record->x, record->y, record->width, record->height}, false);
        output_window->show(false);
    }
}

void kvn_keystone2element_proxy_monitor::set_display_mode(int mode, const colour4& colour) {
    if (!output_window) return;
    kvn_output_display_mode look;
    look.name = get_display_name();
    look.color = colour;
    output_window->set_look(look);
    if (mode == mode_content) {
        // The window is not hidden here: the next draw_output() finds 0 and does that.
        output_window->set_frames(0);
        return;
    }
    output_window->set_frames(mode == mode_solid ? solid_frames : flash_frames);
    const kvn_display_record* record = get_display_record();
    if (!record) return;
    output_window->place({record->x, record->y, record->width, record->height}, true);
    output_window->show(true);
    output_window->present();
}

std::vector<wxString> kvn_keystone2element_proxy_monitor::warnings() {
    std::vector<wxString> lines;
    const kvn_display_record* record = get_display_record();
    if (!record) return lines;
    if (record->pixel_scale_x != 1.0f) lines.push_back(" DPI scaling active");
    const int frame_rate = lists().engine_frame_rate();
    const int refresh = record->current_mode.GetRefresh();
    // A 60 Hz monitor at 25 frames a second leaves a remainder of 10 and is reported; 50 Hz leaves
    // 0 and is not.
    if (refresh % frame_rate != 0) {
        lines.push_back(wxString::Format(" Refresh Rate (%iHz) not a \nmultiple of the video engine framerate (%iHz)",
                                         refresh, frame_rate));
    }
    if (record->scale_factor != 1.0) {
        // The factor becomes a whole percentage, so 1.25 is shown as 125%.
        lines.push_back(wxString::Format(" Monitor display scaling is not 100%% (%i%%)",
                                         static_cast<int>(std::trunc(record->scale_factor * 100.0))));
    }
    return lines;
}

void kvn_keystone2element_proxy_monitor::draw_display_panel() {
    kvn_display_record* record = get_display_record();
    if (!record) return;
    for (const wxString& line : warnings()) {
        ImGui::TextUnformatted((wxString::FromUTF8(proxy_monitor_warning_glyph) + line).utf8_str().data());
    }
    ImGui::PushItemWidth(200.0f * get_dpi_scale());
    ImGui::BeginDisabled(record->is_primary);
    // The fields write straight into the shared record, but the system sees nothing until "Change"
    // is pressed.
    ImGui::InputInt("Position X", &record->x, 1, 100);
    ImGui::InputInt("Position Y", &record->y, 1, 100);
    ImGui::InputInt("Width", &record->width, 1, 100);
    ImGui::InputInt("Height", &record->height, 1, 100);
    const bool has_mode = current_mode_index >= 0 && static_cast<std::size_t>(current_mode_index) < mode_labels.size();
    const wxString preview = has_mode ? mode_labels[static_cast<std::size_t>(current_mode_index)] : wxString();
    if (ImGui::BeginCombo("###ActiveReceiver", preview.utf8_str().data())) {
        for (std::size_t index = 0; index < mode_labels.size(); ++index) {
            const bool chosen = static_cast<int>(index) == current_mode_index;
            // The labels date from construction while the record may have been renewed since, so
            // the index is checked against its present modes too.
            if (ImGui::Selectable(mode_labels[index].utf8_str().data(), chosen) && index < record->video_modes.size()) {
                current_mode_index = static_cast<int>(index);
                // Choosing a mode overwrites the width and height fields, which can still be
                // edited before applying.
                record->width = record->video_modes[index].GetWidth();
                record->height = record->video_modes[index].GetHeight();
            }
        }
        ImGui::EndCombo();
    }
    // Without a listed mode there is no mode to apply.
    ImGui::BeginDisabled(!has_mode);
    const bool change = ImGui::Button((_("Change") + "##monitor_change").utf8_str().data());
    ImGui::EndDisabled();
    ImGui::EndDisabled();
    ImGui::PopItemWidth();
    // Applied last, once the ImGui scopes are closed, because it ends in a refresh after which
    // record may no longer be valid.
    if (change) apply_monitor_position(*record);
}

void kvn_keystone2element_proxy_monitor::apply_monitor_position(kvn_display_record& record) {
    if (current_mode_index < 0 || static_cast<std::size_t>(current_mode_index) >= record.video_modes.size()) return;
    kvn_output_display_targets* targets = lists().targets();
    if (!targets) return;
    const kvn_monitor_info monitor = record.monitor;
    // The mode goes first and the record's position and size second, so a size typed by hand is
    // the last one sent.
    targets->change_display_mode(monitor, record.video_modes[static_cast<std::size_t>(current_mode_index)]);
    targets->change_display_settings(monitor, record.x, record.y, record.width, record.height);
    // Lays the proxy out from what the system reports, so a change it refused does not linger in
    // the editor.
    sync_geometry();
}
