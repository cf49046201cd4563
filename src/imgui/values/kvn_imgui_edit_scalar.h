// The program's own number editors: a drag field and a horizontal slider
// over an int or a float, built on ImGui's internal drag and slider
// behaviours and its temporary text entry, with three additions:
//
// - slider mode: the mouse wheel with Ctrl steps 1 % of the range, with
//   Shift+Ctrl 0.1 % (not clamped), announced by a hint tooltip after a
//   second of hover until the user has released Ctrl over such editors
//   three times (kvn_imgui_slider_input.h);
// - slider mode: a change is reported only once the user really drags (or
//   holds the button 0.1 s), and never while Shift is held;
// - keyboard text entry (Tab, Ctrl+click; in drag mode also a double click)
//   steps the digit left of the caret with the arrow keys and the wheel
//   (kvn_imgui_digit_step.h).
//
// Every editor edits a variable the caller owns and returns true when the
// value changed in this frame. The behaviours may move the variable while
// reporting no change (Shift held, no drag yet): callers copy the model
// value in every frame and write it back only on true. Numbers are shown
// and typed in the "C" locale. The ImGui id comes from the label; text after
// "##" is not shown. Sizes and colours are ImGui's style (FramePadding,
// ItemInnerSpacing, FrameBg*, SliderGrab*, FrameRounding, GrabRounding).
//
// GUI thread only, inside an ImGui frame and window.
#pragma once
#include <imgui.h>

enum kvn_imgui_edit_mode : int {
    kvn_imgui_edit_drag = 0,    // the value follows horizontal mouse movement at a speed
    kvn_imgui_edit_slider = 1,  // the value follows the mouse position in the frame
};

// data_type: ImGuiDataType_S32 or ImGuiDataType_Float; value, minimum and
// maximum point to that type (bounds may be null). speed: drag mode only.
// format: printf format, null for the type's default; an S32 editor turns a
// float format into an integer one ("%.1f px" shows "%d px"). flags:
// ImGuiSliderFlags; NoInput forbids text entry, AlwaysClamp clamps typed
// values (only when minimum < maximum or a bound is missing).
bool kvn_imgui_edit_scalar(const char* label, ImGuiDataType data_type, int mode, void* value, float speed,
                           const void* minimum, const void* maximum, const char* format, ImGuiSliderFlags flags);

bool kvn_imgui_drag_float(const char* label, float* value, float speed, float minimum, float maximum,
                          const char* format, ImGuiSliderFlags flags);
bool kvn_imgui_drag_int(const char* label, int* value, float speed, int minimum, int maximum, const char* format,
                        ImGuiSliderFlags flags);
bool kvn_imgui_slider_float(const char* label, float* value, float minimum, float maximum, const char* format,
                            ImGuiSliderFlags flags);
bool kvn_imgui_slider_int(const char* label, int* value, int minimum, int maximum, const char* format,
                          ImGuiSliderFlags flags);
