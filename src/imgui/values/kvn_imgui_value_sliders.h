// The program's value sliders: floats edited with ImGui's slider behaviour
// in vertical orientation over an item of their own shape. All return true
// when the value changed in this frame and may move the variable while
// reporting no change (see kvn_imgui_edit_scalar.h for the calling pattern).
// A click on the item or navigation activation makes it active (the
// navigation directions up and down belong to it). The label's text before
// "##" shows right of the value slider and the knob; every member reserves
// room for it. Numbers show in the "C" locale.
//
// The value slider and the knob report a change only after a real drag
// (kvn_imgui_slider_change_counts) and step with Ctrl / Shift+Ctrl and the
// mouse wheel, announced by the hint tooltip (kvn_imgui_slider_input.h):
// the value slider by 1 % / 0.1 % of the range, the knob the other way
// round, 0.1 % / 1 %. The needle knob and the width bar report every change
// of the behaviour and have no wheel step.
//
// flags: ImGuiSliderFlags; the Vertical flag is always added (bits of the
// old float-power argument, such as a stray 1, are dropped).
//
// GUI thread only, inside an ImGui frame and window.
#pragma once
#include <imgui.h>

// A vertical slider of the given size at the cursor. The grab is filled in
// SliderGrab / SliderGrabActive; in bar style (grab size 1 while the
// behaviour runs) from the grab's top down to the frame's bottom. The value
// shows centred at the top in the format (null: "%.3f", "" shows nothing).
bool kvn_imgui_value_slider(const char* label, const ImVec2& size, float* value, float minimum, float maximum,
                            const char* format, ImGuiSliderFlags flags, bool bar_style);

// A round knob in a square of side 2 x radius: a disc in the frame colour
// with a Border outline and, while ImGui reports a grab, a sector from
// 12 o'clock clockwise over (value - minimum) / (maximum - minimum) of a
// turn (0 to 1). Text as the value slider.
bool kvn_imgui_knob(const char* label, float radius, float* value, float minimum, float maximum, const char* format,
                    ImGuiSliderFlags flags);

// The knob under the name the widget kinds call it by.
inline bool kvn_imgui_value_circle(const char* label, float radius, float* value, float minimum, float maximum,
                                   const char* format, ImGuiSliderFlags flags) {
    return kvn_imgui_knob(label, radius, value, minimum, maximum, format, flags);
}

// A frame of side 2 x radius with a red needle from its centre: the value
// taken as 0..1 sweeps 324 degrees clockwise, 0 to the lower left, 0.5
// straight up, 1 to the lower right. No text.
bool kvn_imgui_needle_knob(const char* label, float radius, float* value, float minimum, float maximum);

// A frame with a bar centred horizontally whose width is the value's share
// of |maximum - minimum| (measured from 0, not from the minimum). No text.
bool kvn_imgui_width_bar(const char* label, const ImVec2& size, float* value, float minimum, float maximum);
