// What the program's slider-like editors add to ImGui's slider behaviour
// (kvn_imgui_edit_scalar in slider mode, the value slider and the knob):
// a change filter, the Ctrl / Shift+Ctrl mouse-wheel step and the hint
// tooltip that announces it. Modifiers and the wheel are read from ImGui's
// IO (io.KeyCtrl, io.KeyShift, io.MouseWheel, io.KeyMods / KeyModsPrev).
//
// GUI thread only, inside an ImGui frame, right after the item is drawn.
#pragma once
#include <imgui.h>

// A change of the slider behaviour counts only when Shift is not held and
// the left button has been dragged at least 0.1 pixel since its press or
// held at least 0.1 second.
bool kvn_imgui_slider_change_counts();
// The second half of that rule alone: the left button dragged at least 0.1
// pixel or held at least 0.1 second.
bool kvn_imgui_mouse_dragged_or_held();

// Wheel fractions of the range per wheel frame.
struct kvn_imgui_wheel_steps {
    float ctrl;        // with Ctrl
    float shift_ctrl;  // with Shift+Ctrl
};
inline constexpr kvn_imgui_wheel_steps kvn_imgui_slider_wheel_steps{0.01f, 0.001f};
inline constexpr kvn_imgui_wheel_steps kvn_imgui_knob_wheel_steps{0.001f, 0.01f};

// Only while the item is hovered and no item at all is active: with Ctrl
// held, one step of the range (maximum - minimum) per frame with wheel
// movement, up for a positive amount and down for a negative one, not
// clamped to the range; an S32 value steps by the fraction rounded, at
// least 1. Without Ctrl, a release of Ctrl in this frame counts towards
// the context's ctrl_hint_count (kvn_imgui_editor_state.h, up to 3). Returns true when the value changed.
// data_type: ImGuiDataType_S32 or ImGuiDataType_Float; null bounds: no step.
bool kvn_imgui_wheel_step(bool hovered, ImGuiDataType data_type, void* value, const void* minimum, const void* maximum,
                          kvn_imgui_wheel_steps steps);

// The translated hint "Use Ctrl / Shift+Ctrl for the keyboard and mouse
// wheel editing" as a tooltip while the ctrl_hint_count is below 3, the
// last item (id) has been ImGui's hovered item for more than a second and
// is hovered, Ctrl is up and no item is active.
void kvn_imgui_ctrl_hint(ImGuiID id);
