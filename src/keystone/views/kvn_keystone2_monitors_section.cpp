/*
 * Draws the controls for output windows and proxies, and passes their outcome on through the
 * editor's public state. Each draw empties the editor's type set, lets the user change the kind
 * choices, then refills the set from them, so the list drawn afterwards already follows a box
 * ticked in the same frame. The set-up commands go to the display targets, which may be absent,
 * while the layout flags live in the editor and one setting in the configuration.
 */
#include "keystone/views/kvn_keystone2_monitors_section.h"

#include <imgui.h>

#include <algorithm>

#include <wx/intl.h>

#include "foundation/config/kvn_config.h"
#include "foundation/desktop/kvn_layout_units.h"
#include "keystone/kvn_keystone2.h"
#include "keystone/outputs/kvn_output_display_modes.h"
#include "keystone/outputs/kvn_output_proxy_lists.h"

namespace {

// Path and key under which the "Save permanent (registry)" choice is stored; changing either
// leaves values saved earlier unread.
constexpr const char* monitors_section_setup_path = "/windows/tessarowindowsetup2";
constexpr const char* monitors_section_save_to_system = "save_monitor_position_to_system";

// ImGui hides everything from "##" on but hashes the whole string, so the number keeps controls
// with the same visible text apart.
wxString monitors_section_label(const char* text, int id) {
    return wxString::Format("%s##%d", wxGetTranslation(text), id);
}

}  // namespace

kvn_keystone2_monitors_section::kvn_keystone2_monitors_section(kvn_keystone2& editor) : editor_(editor) {}

void kvn_keystone2_monitors_section::draw() {
    if (ImGui::TreeNode(monitors_section_label("Create/Load/Save", 1890).utf8_str().data())) {
        draw_setup_commands();
        ImGui::TreePop();
    }
    ImGui::Separator();
    // Taken before the settings are drawn; entries whose target is gone are passed over.
    const bool has_monitor_proxy =
        std::any_of(editor_.elements().begin(), editor_.elements().end(), [](const auto& entry) {
            const kvn_keystone2element* element = entry.target();
            return element && element->get_type() == kvn_keystone2element::type_monitor_proxy;
        });
    editor_.editor_types.clear();
    const bool rescan = draw_editor_settings();
    ImGui::Separator();
    if (kinds_shown[0]) editor_.editor_types.insert(kvn_keystone2element::type_monitor_proxy);
    if (kinds_shown[1]) editor_.editor_types.insert(kvn_keystone2element::type_outputwindow_proxy);
    // Only added to: the output types already in the set stay.
    editor_.output_types.insert(kvn_keystone2element::type_monitor_proxy);
    // Without a monitor proxy in the list this runs on every frame, with no button press needed.
    if (rescan || !has_monitor_proxy) editor_.rebuild_output_proxies();
}

void kvn_keystone2_monitors_section::draw_setup_commands() {
    kvn_output_display_targets* targets = editor_.output_proxy_lists().targets();
    const ImVec2 size{200.0f * get_dpi_scale(), 0.0f};
    // Read before the checkbox below is drawn, so the save commands use the value the user saw
    // when clicking.
    const bool monitors = editor_.save_monitor_positions;
    // The button stands first in the condition so that it is drawn even without targets; a click
    // then does nothing. The buttons below follow the same pattern.
    if (ImGui::Button(monitors_section_label("Create Output Window", 1894).utf8_str().data(), size) && targets)
        targets->create_output_window();
    ImGui::NewLine();
    if (ImGui::Button(monitors_section_label("Save as system default", 1904).utf8_str().data(), size) && targets)
        targets->store_window_setup(monitors);
    if (ImGui::Button(monitors_section_label("Load system default", 1909).utf8_str().data(), size) && targets)
        targets->restore_window_setup();
    if (ImGui::Button(monitors_section_label("Load from file", 1914).utf8_str().data(), size) && targets)
        targets->load_window_setup_file();
    if (ImGui::Button(monitors_section_label("Save to file", 1919).utf8_str().data(), size) && targets)
        targets->save_window_setup_file(monitors);
    ImGui::Checkbox(monitors_section_label("Save output window layout in keystone file", 1924).utf8_str().data(),
                    &editor_.save_output_layout);
    ImGui::Checkbox(monitors_section_label("Save/load monitor positions", 1925).utf8_str().data(),
                    &editor_.save_monitor_positions);
    if (!editor_.save_monitor_positions) return;
    ImGui::Indent();
    kvn_config& config = editor_.config();
    // Read from the configuration on each frame instead of being cached, false when nothing is
    // stored, and written back only when the box is toggled.
    bool permanent = config.get_bool(monitors_section_setup_path, monitors_section_save_to_system, false);
    if (ImGui::Checkbox(monitors_section_label("Save permanent (registry)", 1930).utf8_str().data(), &permanent))
        config.set_bool(monitors_section_setup_path, monitors_section_save_to_system, permanent);
    ImGui::Unindent();
}

bool kvn_keystone2_monitors_section::draw_editor_settings() {
    bool rescan = false;
    // A closed node returns without TreePop, which may only match a node that opened.
    if (!ImGui::TreeNode(monitors_section_label("Editor Settings", 1964).utf8_str().data())) return rescan;
    ImGui::Columns(2, nullptr, false);
    ImGui::TextUnformatted("");
    ImGui::NextColumn();
    ImGui::TextUnformatted(_("Editor").utf8_str().data());
    ImGui::NextColumn();
    // The order must match kinds_shown and its use in draw: 0 for monitor proxies, 1 for
    // output-window proxies.
    const std::array<const char*, 2> labels{"Monitor", "Output Window"};
    for (std::size_t kind = 0; kind < labels.size(); ++kind) {
        ImGui::TextUnformatted(wxGetTranslation(labels[kind]).utf8_str().data());
        ImGui::NextColumn();
        // Both boxes carry the label "##shown"; the pushed index gives them different identities.
        ImGui::PushID(static_cast<int>(kind));
        ImGui::Checkbox("##shown", &kinds_shown[kind]);
        ImGui::PopID();
        ImGui::NextColumn();
    }
    ImGui::Columns(1);
    rescan = ImGui::Button(monitors_section_label("Rescan", 1980).utf8_str().data());
    ImGui::TreePop();
    return rescan;
}
