#include "imgui/values/kvn_imgui_slider_input.h"

#include <imgui_internal.h>

#include <cmath>

#include "foundation/report/kvn_translation.h"
#include "imgui/items/kvn_imgui_editor_state.h"
#include "imgui/items/kvn_imgui_text_lines.h"

namespace {

constexpr int ctrl_hint_releases = 3;
constexpr float slider_drag_min_pixels = 0.1f;
constexpr float slider_hold_min_seconds = 0.1f;
constexpr float ctrl_hint_hover_seconds = 1.0f;

bool ctrl_released_this_frame() {
    const ImGuiIO& io = ImGui::GetIO();
    return (io.KeyModsPrev & ImGuiKeyModFlags_Ctrl) != 0 && (io.KeyMods & ImGuiKeyModFlags_Ctrl) == 0;
}

void wheel_step_value(ImGuiDataType data_type, void* value, const void* minimum, const void* maximum, float fraction,
                      bool up) {
    if (data_type == ImGuiDataType_S32) {
        const int range = *static_cast<const int*>(maximum) - *static_cast<const int*>(minimum);
        const int step = ImMax(1, static_cast<int>(std::lround(fraction * static_cast<float>(range))));
        *static_cast<int*>(value) += up ? step : -step;
    } else {
        const float range = *static_cast<const float*>(maximum) - *static_cast<const float*>(minimum);
        *static_cast<float*>(value) += up ? fraction * range : -fraction * range;
    }
}

}  // namespace

bool kvn_imgui_slider_change_counts() { return !ImGui::GetIO().KeyShift && kvn_imgui_mouse_dragged_or_held(); }

bool kvn_imgui_mouse_dragged_or_held() {
    const ImGuiIO& io = ImGui::GetIO();
    const bool dragged = io.MouseDragMaxDistanceSqr[0] >= slider_drag_min_pixels * slider_drag_min_pixels;
    return dragged || io.MouseDownDuration[0] >= slider_hold_min_seconds;
}

bool kvn_imgui_wheel_step(bool hovered, ImGuiDataType data_type, void* value, const void* minimum, const void* maximum,
                          kvn_imgui_wheel_steps steps) {
    const ImGuiContext& g = *GImGui;
    if (!hovered || g.ActiveId != 0) return false;
    const ImGuiIO& io = g.IO;
    if (!io.KeyCtrl) {
        int& hint_count = kvn_imgui_editor_state::of_current_context().ctrl_hint_count;
        if (ctrl_released_this_frame() && hint_count < ctrl_hint_releases) ++hint_count;
        return false;
    }
    if (io.MouseWheel == 0.0f || !minimum || !maximum) return false;
    if (data_type != ImGuiDataType_S32 && data_type != ImGuiDataType_Float) return false;
    wheel_step_value(data_type, value, minimum, maximum, io.KeyShift ? steps.shift_ctrl : steps.ctrl,
                     io.MouseWheel > 0.0f);
    return true;
}

void kvn_imgui_ctrl_hint(ImGuiID id) {
    const ImGuiContext& g = *GImGui;
    if (kvn_imgui_editor_state::of_current_context().ctrl_hint_count >= ctrl_hint_releases) return;
    if (g.HoveredId != id || g.HoveredIdTimer <= ctrl_hint_hover_seconds) return;
    if (!ImGui::IsItemHovered() || g.IO.KeyCtrl || g.ActiveId != 0) return;
    kvn_imgui_tooltip(translate(wxS("Use Ctrl / Shift+Ctrl for the keyboard and mouse wheel editing")).utf8_str());
}
