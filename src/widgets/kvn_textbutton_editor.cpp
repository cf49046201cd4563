// The in-place text editor of kvn_textbutton's ImGui item.
#include <imgui.h>

#include <array>

#include "widgets/kvn_textbutton.h"
#include "widgets/kvn_utf8_buffer.h"

namespace {

const ImVec4 transparent{0.0f, 0.0f, 0.0f, 0.0f};

}  // namespace

// Refills the buffer from text on each frame. While the field is active ImGui keeps the typed
// characters in its own state, so the refill does not undo them, and text changes only on Enter.
bool kvn_textbutton::draw_editor(float width) {
    ImGui::PushItemWidth(width);
    std::array<char, edit_buffer_size> buffer{};
    fill_utf8_buffer(text, edit_buffer_size, buffer);
    // Focus goes to the next item submitted, so this has to stand before the text field.
    ImGui::SetKeyboardFocusHere();
    if (ImGui::InputText("##i", buffer.data(), buffer.size(), ImGuiInputTextFlags_EnterReturnsTrue)) {
        text = wxString::FromUTF8(buffer.data());
        editing = false;
    }
    const bool hovered_field = ImGui::IsItemHovered();
    ImGui::PopItemWidth();
    return hovered_field;
}

bool kvn_textbutton::draw_imgui_editable(const wxString& label, std::pair<double, double> size) {
    // While editing, the caption is left out so that it does not show through the field: "Go" with
    // label "b1" becomes "##b1".
    const wxString item_label = (editing ? wxString() : text) + wxS("##") + label;
    const ImVec2 cursor = ImGui::GetCursorPos();
    bool editor_hovered = false;
    // Enter can clear editing inside draw_editor(), but this frame still has a button under the
    // editor, and the pushed colours must match the popped ones.
    const bool was_editing = editing;
    if (was_editing) {
        ImGui::SetCursorPos(cursor);
        editor_hovered = draw_editor(static_cast<float>(size.first));
    }
    // The button lies under the editor.
    ImGui::SetCursorPos(cursor);
    if (was_editing) {
        ImGui::PushStyleColor(ImGuiCol_Button, transparent);
        ImGui::PushStyleColor(ImGuiCol_ButtonHovered, transparent);
    }
    const bool clicked = kvn_button::draw_imgui(item_label, size);
    if (clicked) notify_target(kind_value_low);
    if (was_editing) {
        ImGui::PopStyleColor(2);
        // A click outside the field closes it and leaves text as it was.
        if (!editor_hovered && ImGui::IsMouseClicked(ImGuiMouseButton_Left)) editing = false;
    }
    if (ImGui::IsItemActive() && ImGui::IsMouseDoubleClicked(ImGuiMouseButton_Left)) editing = true;
    return clicked;
}
