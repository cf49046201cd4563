#include <imgui.h>
#include <imgui_internal.h>

#include <array>
#include <string>

#include "foundation/text/kvn_c_numeric_scope.h"
#include "imgui/values/kvn_imgui_edit_scalar.h"
#include "imgui/values/kvn_imgui_time_fields.h"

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

// The value as "%02d" writes it, without a trip through printf.
void timecode_padded(int value, std::array<char, 16>& text) {
    std::array<char, 16> digits{};
    long long rest = value < 0 ? -static_cast<long long>(value) : value;
    std::size_t count = 0;
    do {
        digits[count++] = static_cast<char>('0' + rest % 10);
        rest /= 10;
    } while (rest > 0);
    std::size_t at = 0;
    if (value < 0) text[at++] = '-';
    const std::size_t width = value < 0 ? 1 : 2;
    for (std::size_t i = count; i < width; ++i) text[at++] = '0';
    while (count > 0) text[at++] = digits[--count];
    text[at] = '\0';
}

// One field; outside text entry the padded text is itself the format.
bool timecode_field(const std::string& field_label, int& value) {
    const bool typing = GImGui->ActiveId != 0 && ImGui::TempInputIsActive(ImGui::GetID(field_label.c_str()));
    std::array<char, 16> padded{};
    timecode_padded(value, padded);
    const char* format = typing ? "%02d" : padded.data();
    return kvn_imgui_edit_scalar(field_label.c_str(), ImGuiDataType_S32, kvn_imgui_edit_drag, &value, 1.0f, nullptr,
                                 nullptr, format, 0);
}

}  // namespace

void kvn_imgui_timecode_fields(const char* label, int& hours, int& minutes, int& seconds, int& frames, bool& changed,
                               bool& edited, bool& text_entry) {
    const kvn_c_numeric_scope numbers;
    const ImGuiStyle& style = ImGui::GetStyle();
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(0.0f, style.ItemSpacing.y));
    ImGui::PushStyleVar(ImGuiStyleVar_ItemInnerSpacing, ImVec2(0.0f, style.ItemInnerSpacing.y));
    const float width = ImGui::CalcTextSize("000").x;
    const std::array<int*, 4> fields{&hours, &minutes, &seconds, &frames};
    // " : ##<label><i>" for the first three fields, "  ##<label>3" for the
    // frames: one text, changed in place.
    std::string field_label = std::string(" : ##") + label + '0';
    for (int i = 0; i < 4; ++i) {
        field_label.back() = static_cast<char>('0' + i);
        if (i == 3) field_label.erase(1, 1);
        ImGui::SetNextItemWidth(width);
        if (timecode_field(field_label, *fields[i])) changed = true;
        if (ImGui::IsItemDeactivatedAfterEdit()) edited = true;
        if (ImGui::IsItemActive() && !ImGui::IsMouseDown(ImGuiMouseButton_Left)) text_entry = true;
        if (ImGui::IsItemDeactivated()) text_entry = false;
        if (timecode_wheel_step(*fields[i])) changed = edited = true;
        if (i < 3) ImGui::SameLine();
    }
    ImGui::PopStyleVar(2);
}
