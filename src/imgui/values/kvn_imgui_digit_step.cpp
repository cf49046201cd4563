#include "imgui/values/kvn_imgui_digit_step.h"

#include <imgui_internal.h>

#include <climits>
#include <cmath>
#include <unordered_map>

#include "imgui/values/kvn_imgui_scalar_format.h"

namespace {

// Where the caret stood when each number editor last was in text entry.
std::unordered_map<ImGuiID, int>& imgui_digit_caret_positions() {
    static std::unordered_map<ImGuiID, int> positions;
    return positions;
}

// Keys held longer than this step without moving the caret.
constexpr float digit_step_hold_seconds = 0.2f;

// The first entry puts the caret after the first decimal of the text (or
// after the first character of a text without a point).
int digit_step_first_caret(const ImGuiInputTextState* state) {
    int caret = 1;
    if (!state) return caret;
    const int length = state->CurLenW;
    int point = -1;
    for (int i = 0; i < length; ++i) {
        if (state->TextW[i] == '.') {
            point = i;
            break;
        }
    }
    if (length > 0 && point != 0) caret = ImMin(length - 1, point + 2);
    return caret;
}

// Decimal digits of the integer part of |v| (1 for 0), one more for a sign.
int digit_step_digit_count(double v) {
    double whole = std::floor(std::fabs(v));
    int digits = 1;
    while (whole >= 10.0) {
        whole = std::floor(whole / 10.0);
        ++digits;
    }
    return v < 0.0 ? digits + 1 : digits;
}

// The unit of the digit left of the caret; 0 where no digit is there.
double digit_step_unit(ImGuiDataType data_type, int k) {
    if (k >= 0) return std::pow(10.0, k);
    if (data_type == ImGuiDataType_S32) return k == -1 ? 1.0 : 0.0;
    if (k == -1) return 0.0;  // the caret stands right after the point
    return std::pow(10.0, k + 1);
}

double digit_step_read(ImGuiDataType data_type, const void* p) {
    return data_type == ImGuiDataType_S32 ? *static_cast<const int*>(p) : *static_cast<const float*>(p);
}

// Replaces the entry's text by the number, formatted as the entry shows it.
void digit_step_write_text(ImGuiInputTextState& state, ImGuiDataType data_type, double number, const char* format) {
    char trimmed[32];
    format = ImParseFormatTrimDecorations(format, trimmed, IM_ARRAYSIZE(trimmed));
    char text[32];
    if (data_type == ImGuiDataType_S32) {
        const int whole = static_cast<int>(
            ImClamp(std::llround(number), static_cast<long long>(INT_MIN), static_cast<long long>(INT_MAX)));
        kvn_imgui_format_value(text, IM_ARRAYSIZE(text), data_type, &whole, format);
    } else {
        const float single = static_cast<float>(number);
        kvn_imgui_format_value(text, IM_ARRAYSIZE(text), data_type, &single, format);
    }
    ImStrTrimBlanks(text);
    state.TextW.resize(IM_ARRAYSIZE(text) + 1);
    const char* end = nullptr;
    state.CurLenW = ImTextStrFromUtf8(state.TextW.Data, state.TextW.Size, text, nullptr, &end);
    state.CurLenA = static_cast<int>(end - text);
    state.TextA.resize(0);
    state.CursorClamp();
}

// One step of the digit left of the caret; true when the text changed.
bool digit_step_apply(ImGuiInputTextState& state, ImGuiDataType data_type, const void* value, const void* minimum,
                      const void* maximum, const char* format, bool down) {
    ImGuiIO& io = ImGui::GetIO();
    const auto held_long = [&io](ImGuiKey key) {
        const int index = io.KeyMap[key];
        return index >= 0 && io.KeysDownDuration[index] > digit_step_hold_seconds;
    };
    const bool held = held_long(ImGuiKey_UpArrow) || held_long(ImGuiKey_DownArrow);
    state.CursorAnimReset();

    const double v = digit_step_read(data_type, value);
    const int digits = digit_step_digit_count(v);
    double step = digit_step_unit(data_type, digits - state.Stb.cursor);
    if (down) step = -step;
    double stepped = v + step;
    if (minimum && maximum) {
        const double low = digit_step_read(data_type, minimum);
        const double high = digit_step_read(data_type, maximum);
        if (high - low > 0.0) stepped = ImClamp(stepped, low, high);
    }
    if (!held) {
        const int new_digits = digit_step_digit_count(stepped);
        if (new_digits > digits) ++state.Stb.cursor;
        if (new_digits < digits) --state.Stb.cursor;
    }
    if (step == 0.0) return false;
    digit_step_write_text(state, data_type, stepped, format);
    return true;
}

}  // namespace

bool kvn_imgui_digit_step(ImGuiDataType data_type, bool* text_entry_started, const void* value, const void* minimum,
                          const void* maximum, const char* format, ImGuiID id) {
    ImGuiContext& g = *GImGui;
    ImGuiInputTextState* state = (id != 0 && g.InputTextState.ID == id) ? &g.InputTextState : nullptr;

    auto& positions = imgui_digit_caret_positions();
    auto remembered = positions.find(id);
    if (remembered == positions.end()) remembered = positions.emplace(id, digit_step_first_caret(state)).first;
    if (!state) return false;

    if (text_entry_started && *text_entry_started) {
        state->ClearSelection();
        state->Stb.cursor = ImClamp(remembered->second, 0, state->CurLenW);
        *text_entry_started = false;
    }

    bool changed = false;
    const bool steps = data_type == ImGuiDataType_S32 || data_type == ImGuiDataType_Float;
    const bool up_pressed = ImGui::IsKeyPressedMap(ImGuiKey_UpArrow, true);
    const bool down_pressed = ImGui::IsKeyPressedMap(ImGuiKey_DownArrow, true);
    const float wheel = g.IO.MouseWheel;
    if (steps && value && (up_pressed || down_pressed || wheel != 0.0f)) {
        const bool down = down_pressed || wheel < 0.0f;
        changed = digit_step_apply(*state, data_type, value, minimum, maximum, format, down);
        if (changed) ImGui::MarkItemEdited(id);
    }
    remembered->second = state->Stb.cursor;
    return changed;
}
