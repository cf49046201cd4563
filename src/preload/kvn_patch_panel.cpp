// The patch's panel in the Set window: the picture behind a control row,
// the number button (the drag source) and, while maximized, the settings.
#include <imgui.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>

#include "foundation/desktop/kvn_layout_units.h"
#include "foundation/report/kvn_translation.h"
#include "imgui/backend/kvn_imgui_core.h"
#include "preload/kvn_patch.h"
#include "preload/kvn_set.h"

namespace {

// Label text followed by "##" and a fixed number.
std::string patch_label(const char* text, int number) {
    // ImGui shows only the part before "##" but hashes the whole string into the id, so the number
    // keeps labels with the same text apart. Untranslated, "Set Wipe Mode" with 3 becomes "Set
    // Wipe Mode##3".
    return std::string(translate(text).utf8_str()) + "##" + std::to_string(number);
}

// Widening to pointer size first lets the 32-bit texture name pass through ImGui's pointer-sized
// id.
ImTextureID patch_texture_id(GLuint texture) {
    return reinterpret_cast<ImTextureID>(static_cast<std::uintptr_t>(texture));
}

}  // namespace

void kvn_patch::draw_drag_preview() {
    // The v coordinates run from 1 to 0 because OpenGL's first texture row is the bottom one. The
    // square picture is stretched to 4:3 here.
    ImGui::Image(patch_texture_id(get_patch_preview_texture()), ImVec2(85.33f, 64.0f), ImVec2(0, 1), ImVec2(1, 0));
    ImGui::TextUnformatted(get_title().utf8_str());
}

bool kvn_patch::draw_control_row(bool is_current) {
    bool changed = false;
    const float s = get_dpi_scale();
    ImGui::BeginChild("render_controls", ImVec2(0.0f, ImGui::GetFrameHeightWithSpacing()), false,
                      ImGuiWindowFlags_NoScrollbar);
    // Three colours go onto ImGui's stack here and come off under the same condition before
    // EndChild; a colour added here must also raise that pop count.
    if (is_current) {
        ImGui::PushStyleColor(ImGuiCol_Button, ImGui::GetStyleColorVec4(ImGuiCol_Tab));
        ImGui::PushStyleColor(ImGuiCol_ButtonHovered, ImGui::GetStyleColorVec4(ImGuiCol_TabHovered));
        ImGui::PushStyleColor(ImGuiCol_ButtonActive, ImGui::GetStyleColorVec4(ImGuiCol_TabActive));
    }
    const std::pair<double, double> square{-1.0, -1.0};
    if (title_display_mode) {
        // The click only switches the mode. The text field replaces the button in the next frame,
        // because this frame has already taken the button branch.
        if (title_button.draw_imgui("patch_title_button", {60.0 * s, 0.0})) {
            begin_title_edit();
            changed = true;
        }
    } else {
        // One buffer serves all patches and keeps the typed text between frames, so it is filled
        // from the title only when an edit asks for focus. Refilling it each frame would overwrite
        // the typing.
        static char buffer[2048];
        if (title_focus_pending) {
            const std::string text(get_title().utf8_str());
            std::strncpy(buffer, text.c_str(), sizeof buffer - 1);
            // strncpy writes no terminator when the title has 2047 bytes or more, so the last byte
            // is set by hand.
            buffer[sizeof buffer - 1] = '\0';
            // The focus request applies to the next item submitted, so it has to precede
            // InputText.
            ImGui::SetKeyboardFocusHere();
            title_focus_pending = false;
        }
        ImGui::SetNextItemWidth(60.0f * s);
        // Enter also deactivates the field. Testing it first and the deactivation in the else
        // branch finishes an edit once, with the entered text; any other way of leaving the field
        // passes nullptr.
        if (ImGui::InputText("##patch_title", buffer, sizeof buffer, ImGuiInputTextFlags_EnterReturnsTrue)) {
            const wxString entered = wxString::FromUTF8(buffer);
            end_title_edit(&entered);
            changed = true;
        } else if (ImGui::IsItemDeactivated()) {
            end_title_edit(nullptr);
            changed = true;
        }
    }
    // The transport buttons' ImGui clicks tell nobody: they reach the patch
    // as their notifications here.
    const std::pair<kvn_button*, int> transport[] = {
        {&play_button, index_play}, {&stop_button, index_stop}, {&pause_button, index_pause}};
    for (const auto& [button, index] : transport) {
        ImGui::SameLine();
        if (button->draw_imgui(button->get_name(), square)) {
            child_clicked(index);
            changed = true;
        }
    }
    // The minimize and delete buttons tell the patch themselves.
    if (std::abs(maximize_position) > 1e-4f) {
        for (kvn_button* button :
             {static_cast<kvn_button*>(&minimize_button), static_cast<kvn_button*>(&delete_button)}) {
            ImGui::SameLine();
            if (button->draw_imgui(button->get_name(), square)) changed = true;
        }
    }
    if (is_current) ImGui::PopStyleColor(3);
    ImGui::EndChild();
    return changed;
}

// Fills the space below the control row with an invisible button showing only the number, so the
// picture behind stays visible. A click toggles the size, a drag carries the patch.
bool kvn_patch::draw_number_button() {
    bool changed = false;
    const float remaining = ImGui::GetContentRegionAvail().y;
    // A maximized panel keeps 30 percent for the settings below: of 200 pixels remaining, the
    // button takes 140.
    const float height = is_maximized() ? remaining * 0.7f : remaining;
    ImGui::PushStyleColor(ImGuiCol_Button, ImVec4(0, 0, 0, 0));
    ImGui::PushStyleColor(ImGuiCol_ButtonHovered, ImVec4(0, 0, 0, 0));
    ImGui::PushStyleColor(ImGuiCol_ButtonActive, ImVec4(0, 0, 0, 0));
    ImGui::PushStyleVar(ImGuiStyleVar_FrameBorderSize, 0.0f);
    if (ImFont* large = imgui_font_large_icons()) ImGui::PushFont(large);
    // The position counts from 0 and the label from 1, so position 0 reads "1". The number is also
    // part of the ImGui id, which therefore changes when the patch is renumbered.
    const std::string label = std::to_string(position + 1) + "##patch_number";
    // Width -1 stretches the button to the right edge. The height is held at 1 or more because
    // ImGui reads 0 as "default height" and a negative value as a distance from the bottom edge.
    if (ImGui::Button(label.c_str(), ImVec2(-1.0f, std::max(height, 1.0f)))) {
        toggle_maximize();
        check_load_index();
        changed = true;
    }
    if (imgui_font_large_icons()) ImGui::PopFont();
    ImGui::PopStyleVar();
    ImGui::PopStyleColor(3);
    // Has to follow the button with no other item in between, since ImGui ties a drag source to
    // the last item submitted.
    if (imgui_drag_drop([this] { draw_drag_preview(); }, 0, true)) changed = true;
    return changed;
}

bool kvn_patch::draw_settings() {
    bool changed = false;
    const float s = get_dpi_scale();
    ImGui::PushItemWidth(100.0f * s);
    // Both integer controls are drawn without a label argument, so the pushed id is what separates
    // this one from the load-index control.
    ImGui::PushID("intctrl_fade_in_time");
    if (fade_in_control.draw_imgui()) changed = true;
    ImGui::PopID();
    ImGui::PopItemWidth();
    ImGui::TextUnformatted(translate("Playout Track:").utf8_str());
    ImGui::SameLine();
    ImGui::SetNextItemWidth(50.0f * s);
    if (playout_combo.draw_imgui("##playout_track")) changed = true;
    if (sequel_switch.draw_imgui(translate("Sequel Patch"), {0.0, 0.0})) changed = true;
    // Refers to the last item, the Sequel switch, so nothing may be drawn between the two. The
    // "%s" keeps a percent sign in a translation from being read as a format.
    if (ImGui::IsItemHovered())
        ImGui::SetTooltip("%s",
                          static_cast<const char*>(translate("This patch adds media to the current set,\nno restart of "
                                                             "the existing clips")
                                                       .utf8_str()));
    // A Sequel patch hides the wipe settings but does not reset them: force_fade_mode and the
    // chosen mode return when the switch goes off.
    if (!is_sequel()) {
        if (ImGui::Checkbox(patch_label("Set Wipe Mode", 3).c_str(), &force_fade_mode)) changed = true;
        if (force_fade_mode) {
            ImGui::SetNextItemWidth(100.0f * s);
            if (wipe_mode_combo.draw_imgui("##wipemode")) changed = true;
        }
    }
    ImGui::PushItemWidth(100.0f * s);
    ImGui::PushID("intctrl_load_patch_indexed");
    // A change reaches the patch as the control's notification (suffix rule).
    if (load_index_control.draw_imgui()) changed = true;
    ImGui::PopID();
    ImGui::PopItemWidth();
    return changed;
}

void kvn_patch::draw_context_menu() {
    const std::string name = "patch_contxt" + std::to_string(get_id());
    // The child-window flag lets a right click over the control row count as well, since that row
    // is a child window of its own.
    if (ImGui::IsWindowHovered(ImGuiHoveredFlags_ChildWindows) && ImGui::IsMouseReleased(ImGuiMouseButton_Right))
        ImGui::OpenPopup(name.c_str());
    if (ImGui::BeginPopup(name.c_str())) {
        if (ImGui::MenuItem(translate("Delete").utf8_str())) {
            owner_set.remove_patch(this);
        }
        ImGui::EndPopup();
    }
}

// Each call advances the maximize animation by one step, so call it once per frame and patch.
bool kvn_patch::draw_panel(bool is_current) {
    const kvn_rect size = step_maximize();
    const float width = size.x2 - size.x1;
    const float height = size.y2 - size.y1;
    // Panels flow like words in a line: the closing SameLine puts the next one alongside, and a
    // panel 300 wide with 120 left starts a new row here.
    if (ImGui::GetContentRegionAvail().x < width) ImGui::NewLine();
    if (scroll_request) {
        // Has to run before BeginChild, so that the surrounding Set window scrolls and not the
        // panel itself; 0.5 centres the panel vertically.
        ImGui::SetScrollHereY(0.5f);
        scroll_request = false;
    }
    bool changed = false;
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0.0f, 0.0f));
    const std::string child = "patch" + std::to_string(get_id());
    ImGui::BeginChild(child.c_str(), ImVec2(width, height), true,
                      ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoScrollWithMouse);
    const ImVec2 origin = ImGui::GetCursorScreenPos();
    // AddImage leaves the layout cursor where it is, so the controls drawn afterwards lie on top
    // of the picture.
    ImGui::GetWindowDrawList()->AddImage(patch_texture_id(get_patch_preview_texture()), origin,
                                         ImVec2(origin.x + width, origin.y + height), ImVec2(0, 1), ImVec2(1, 0));
    // The results are joined with |= because || would skip drawing the later parts once an earlier
    // one had changed.
    changed |= draw_control_row(is_current);
    changed |= draw_number_button();
    if (is_maximized()) changed |= draw_settings();
    draw_context_menu();
    ImGui::EndChild();
    ImGui::PopStyleVar();
    ImGui::SameLine();
    return changed;
}
