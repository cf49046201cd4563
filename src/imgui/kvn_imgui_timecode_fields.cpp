/*
 * Draws four integer fields on one line and folds their events into the caller's three flags. The
 * flags changed and edited are only ever set here, so the caller has to clear them, while
 * text_entry is both set and cleared. Each field is edited first and its item state queried
 * straight after, because those queries refer to the last submitted item.
 */
#include <imgui.h>
#include <imgui_internal.h>

#include <array>
#include <string>

#include "foundation/text/kvn_c_numeric_scope.h"
#include "imgui/kvn_imgui_edit_scalar.h"
#include "imgui/kvn_imgui_time_fields.h"

namespace {

// Ctrl + wheel over the hovered field while no item is active: 1, with
// Shift 10, added for a positive wheel amount and subtracted otherwise.
bool timecode_wheel_step(int& value) {
    const ImGuiIO& io = ImGui::GetIO();
    if (!io.KeyCtrl || io.MouseWheel == 0.0f || GImGui->ActiveId != 0 || !ImGui::IsItemHovered()) return false;
    const int step = io.KeyShift ? 10 : 1;
    value += io.MouseWheel > 0.0f ? step : -step;
    return true;
}

// One field; outside text entry the padded text is itself the format.
bool timecode_field(const std::string& field_label, int& value) {
    const ImGuiID id = ImGui::GetID(field_label.c_str());
    char padded[32];
    // The value 7 gives the format "07", which has no conversion and prints as it stands. During
    // text entry a real conversion is handed over instead.
    ImFormatString(padded, sizeof padded, "%02d", value);
    const char* format = ImGui::TempInputIsActive(id) ? "%02d" : padded;
    return kvn_imgui_edit_scalar(field_label.c_str(), ImGuiDataType_S32, kvn_imgui_edit_drag, &value, 1.0f, nullptr,
                                 nullptr, format, 0);
}

}  // namespace

void kvn_imgui_timecode_fields(const char* label, int& hours, int& minutes, int& seconds, int& frames, bool& changed,
                               bool& edited, bool& text_entry) {
    const kvn_c_numeric_scope numbers;
    const ImGuiStyle& style = ImGui::GetStyle();
    // Zero horizontal spacing lets the fields and their separators touch; the vertical parts keep
    // their values.
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(0.0f, style.ItemSpacing.y));
    ImGui::PushStyleVar(ImGuiStyleVar_ItemInnerSpacing, ImVec2(0.0f, style.ItemInnerSpacing.y));
    const float width = ImGui::CalcTextSize("000").x;
    const std::array<int*, 4> fields{&hours, &minutes, &seconds, &frames};
    for (int i = 0; i < 4; ++i) {
        // The part before "##" is shown as the separator after the field, the rest only makes the
        // id unique: label "tc" gives " : ##tc0" up to "  ##tc3".
        const std::string field_label = (i < 3 ? " : ##" : "  ##") + std::string(label) + std::to_string(i);
        ImGui::SetNextItemWidth(width);
        if (timecode_field(field_label, *fields[i])) changed = true;
        if (ImGui::IsItemDeactivatedAfterEdit()) edited = true;
        // An active field without the left button held is being typed into, not dragged.
        if (ImGui::IsItemActive() && !ImGui::IsMouseDown(ImGuiMouseButton_Left)) text_entry = true;
        if (ImGui::IsItemDeactivated()) text_entry = false;
        // A wheel step is complete at once, so it counts as changed and as edited without waiting
        // for a deactivation.
        if (timecode_wheel_step(*fields[i])) changed = edited = true;
        if (i < 3) ImGui::SameLine();
    }
    ImGui::PopStyleVar(2);
}
