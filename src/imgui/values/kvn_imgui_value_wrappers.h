// Value wrappers for panels that keep plain variables (int, double, one-byte
// bool): each copies the variable into a temporary of the editor's type,
// runs the editor on it and writes it back only when the editor reports a
// change; it returns the editor's result. An editor that moves its
// temporary without reporting a change leaves the variable untouched.
//
// GUI thread only, inside an ImGui frame and window.
#pragma once
#include <imgui.h>

// kvn_imgui_drag_int with flags 0.
bool kvn_imgui_drag_int_ref(const char* label, int& value, float speed, int minimum, int maximum, const char* format);

// kvn_imgui_slider_float / kvn_imgui_drag_float on a float copy; the float
// result is widened back to double. power: the old float-power argument,
// passed on as the editor's flags truncated to an integer (callers pass
// 1.0, a bit that selects no slider option).
bool kvn_imgui_slider_double(const char* label, double& value, float minimum, float maximum, const char* format,
                             float power);
bool kvn_imgui_drag_float_double(const char* label, double& value, float speed, float minimum, float maximum,
                                 const char* format, float power);

// ImGui's Checkbox over a byte: shown as set when it is not 0; written back
// as 0 or 1.
bool kvn_imgui_checkbox(const char* label, unsigned char& value);

// ImGui's InputInt.
bool kvn_imgui_input_int(const char* label, int& value, int step, int fast_step, int flags);
