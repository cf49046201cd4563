/*
 * Draws a label field, a colour picker and a palette, and reports when one of them has produced a
 * finished change. The picker writes into the caller's colour at once, also in the middle of a
 * drag, but the report waits in commit_pending_color until the mouse buttons are up. That function
 * therefore has to run in every frame, not just in those where the picker changed.
 */
#include "imgui/values/kvn_imgui_color_edit.h"

#include <string>

#include <imgui.h>
#include <wx/intl.h>

#include "foundation/desktop/kvn_layout_units.h"
#include "imgui/items/kvn_imgui_utf8_buffer.h"

namespace {
// A picker change is committed in the first frame without a pressed mouse
// button; the mark waits in the window's state storage until then.
bool commit_pending_color(bool picker_changed) {
    // The id is taken from the current id stack, so editors in different windows keep separate
    // marks.
    ImGuiStorage* storage = ImGui::GetStateStorage();
    const ImGuiID pending_id = ImGui::GetID("##kvn_color_pending");
    if (picker_changed) storage->SetBool(pending_id, true);
    if (!storage->GetBool(pending_id, false)) return false;
    // A drag that changes the colour in ten frames sets the mark ten times but is reported once,
    // after the release. A typed value meets no pressed button and is reported at once.
    for (const bool down : ImGui::GetIO().MouseDown) {
        if (down) return false;
    }
    storage->SetBool(pending_id, false);
    return true;
}

bool draw_palette(kvn_color& color, std::array<kvn_color, 12>& palette, float scale) {
    bool chosen = false;
    const ImVec2 cursor = ImGui::GetCursorPos();
    // The cursor stands below the picker here, so the palette starts 132 scaled pixels higher and
    // 162 to the right, just past the 150 wide items.
    ImVec2 at(cursor.x + 162.0f * scale, cursor.y - 132.0f * scale);
    const float step = 5.0f * scale + 20.0f * scale;
    for (std::size_t i = 0; i < palette.size(); ++i) {
        ImGui::SetCursorPos(at);
        const ImVec4 fill(palette[i].r, palette[i].g, palette[i].b, palette[i].a);
        // The same fill for all three states keeps a button from changing colour under the mouse,
        // which would misstate the palette colour.
        ImGui::PushStyleColor(ImGuiCol_Button, fill);
        ImGui::PushStyleColor(ImGuiCol_ButtonHovered, fill);
        ImGui::PushStyleColor(ImGuiCol_ButtonActive, fill);
        ImGui::PushStyleColor(ImGuiCol_Border, ImVec4(0.0f, 0.0f, 0.0f, 0.0f));
        const std::string id = "##col_" + std::to_string(i);
        if (ImGui::Button(id.c_str(), ImVec2(20.0f * scale, 0.0f))) {
            color = palette[i];
            chosen = true;
            ImGui::CloseCurrentPopup();
        }
        if (ImGui::BeginDragDropTarget()) {
            const ImGuiPayload* payload = ImGui::AcceptDragDropPayload(IMGUI_PAYLOAD_TYPE_COLOR_4F);
            // A payload of another program's making may be shorter than
            // four floats: it is not read.
            if (payload && payload->DataSize >= static_cast<int>(4 * sizeof(float))) {
                const auto* dropped = static_cast<const float*>(payload->Data);
                palette[i] = kvn_color{dropped[0], dropped[1], dropped[2], dropped[3]};
            }
            ImGui::EndDragDropTarget();
        }
        ImGui::PopStyleColor(4);
        // Even indices step right, odd ones go back and down: 0 and 1 form the first row, 2 and 3
        // the second, so twelve colours fill six rows.
        if (i % 2 == 0) {
            at.x += step;
        } else {
            at.x -= step;
            at.y += step;
        }
    }
    return chosen;
}
}  // namespace

bool kvn_imgui_color_edit(wxString& label, kvn_color& color, std::array<kvn_color, 12>& palette) {
    const float scale = get_dpi_scale();
    bool changed = false;
    ImGui::PushItemWidth(150.0f * scale);
    kvn_imgui_text_buffer buffer{};
    to_utf8_buffer(buffer, label);
    const std::string label_text(wxGetTranslation("Item Label").utf8_str());
    if (ImGui::InputText(label_text.c_str(), buffer.data(), buffer.size(),
                         ImGuiInputTextFlags_EnterReturnsTrue | ImGuiInputTextFlags_AutoSelectAll)) {
        label = wxString::FromUTF8(buffer.data());
        changed = true;
        ImGui::CloseCurrentPopup();
    }
    // The picker works on a copy without alpha, so color.a keeps its value; a palette choice
    // replaces all of the colour.
    float rgb[3] = {color.r, color.g, color.b};
    const std::string picker = std::string(wxGetTranslation("Color").utf8_str()) + "##572";
    const bool picked =
        ImGui::ColorPicker4(picker.c_str(), rgb, ImGuiColorEditFlags_NoAlpha | ImGuiColorEditFlags_PickerHueBar);
    if (picked) {
        color.r = rgb[0];
        color.g = rgb[1];
        color.b = rgb[2];
    }
    // The |= operator does not short-circuit, so the pending mark and the palette are handled even
    // when the label was committed in this frame.
    changed |= commit_pending_color(picked);
    changed |= draw_palette(color, palette, scale);
    ImGui::PopItemWidth();
    return changed;
}
