/*
 * Converts between a stored position and four timecode fields. The millisecond variant turns its
 * value into a fraction of a length in whole frames and calls the fraction variant, which splits
 * the time, draws the fields and sums them again after a change. The fields are rebuilt from the
 * stored value on every call, so an edit that is not written back is not kept here.
 */
#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cmath>

#include "foundation/config/kvn_config.h"
#include "imgui/items/kvn_imgui_editor_state.h"
#include "imgui/values/kvn_imgui_time_fields.h"
#include "widgets/kvn_app_context.h"

namespace {

struct time_input_fields {
    int hours = 0, minutes = 0, seconds = 0, frames = 0;
};

// The frame count is rounded down: 3725500 ms at 40 ms a frame gives 1 h, 2 min, 5 s and 500 / 40
// = 12.5, so 12 frames. frame_duration must not be 0.
time_input_fields split_time(int ms, float frame_duration) {
    return {ms / 3600000, (ms / 60000) % 60, (ms / 1000) % 60,
            static_cast<int>(std::floor(static_cast<float>(ms % 1000) / frame_duration))};
}

// Rounding up here pairs with the rounding down in split_time. At 30 frames a second, frame 1
// becomes 34 ms and splits back to 1; cut to 33 ms it would show as 0.
int sum_time(const time_input_fields& f, float frame_duration) {
    return static_cast<int>(static_cast<float>(f.minutes * 60000 + f.hours * 3600000 + f.seconds * 1000) +
                            std::ceil(static_cast<float>(f.frames) * frame_duration));
}

void draw_disabled_time(const char* label) {
    // Throwaway values: whatever the fields report or write is dropped with them.
    time_input_fields zeros;
    bool changed = false, edited = false;
    ImGui::PushItemFlag(ImGuiItemFlags_Disabled, true);
    ImGui::PushStyleColor(ImGuiCol_Text, ImGui::GetStyleColorVec4(ImGuiCol_TextDisabled));
    kvn_imgui_timecode_fields(label, zeros.hours, zeros.minutes, zeros.seconds, zeros.frames, changed, edited,
                              kvn_imgui_editor_state::of_current_context().timecode_text_entry);
    ImGui::PopStyleColor();
    ImGui::PopItemFlag();
}

// The frame rate a time input runs at: the given one, else the program's,
// else the program's default (a stored rate of 0 would divide by zero).
float time_input_frame_rate(float frame_rate) {
    if (frame_rate > 0.0f) return frame_rate;
    const int configured = kvn_app_context::current().config().get(kvn_settings::performance_framerate);
    return static_cast<float>(configured > 0 ? configured : kvn_settings::performance_framerate.fallback);
}

}  // namespace

bool kvn_imgui_time_input(const char* label, float* fraction, int length, float frame_duration) {
    if (length == 0 || frame_duration == 0.0f) {
        draw_disabled_time(label);
        return false;
    }
    const auto ms = static_cast<int>(std::round(frame_duration * *fraction * static_cast<float>(length)));
    time_input_fields f = split_time(ms, frame_duration);
    bool changed = false, edited = false;
    kvn_imgui_timecode_fields(label, f.hours, f.minutes, f.seconds, f.frames, changed, edited,
                              kvn_imgui_editor_state::of_current_context().timecode_text_entry);
    // A change is stored while the left button is down or once the fields report a finished edit;
    // the wheel step sets both flags itself and so passes at once.
    if (!changed || !(ImGui::IsMouseDown(ImGuiMouseButton_Left) || edited)) return false;
    const float total = static_cast<float>(length) * frame_duration;
    *fraction = std::clamp(static_cast<float>(sum_time(f, frame_duration)) / total, 0.0f, 1.0f);
    return true;
}

bool kvn_imgui_time_input_ms(const char* label, int* milliseconds, int maximum, float frame_rate) {
    const float frame_duration = 1000.0f / time_input_frame_rate(frame_rate);
    const auto length = static_cast<int>(std::ceil(static_cast<float>(maximum) / frame_duration));
    // Uses the rounded-up length, not maximum, because kvn_imgui_time_input scales the fraction by
    // this same product. A maximum of 0 gives length 0, hence disabled zeros and an untouched
    // value.
    const float total = static_cast<float>(length) * frame_duration;
    float fraction = total > 0.0f ? static_cast<float>(*milliseconds) / total : 0.0f;
    if (!kvn_imgui_time_input(label, &fraction, length, frame_duration)) return false;
    *milliseconds = static_cast<int>(total * fraction);
    return true;
}
