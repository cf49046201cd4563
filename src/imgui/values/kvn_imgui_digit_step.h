// Digit stepping inside the keyboard text entry of a number editor: the Up
// and Down arrow keys (with key repeat) and the mouse wheel change the digit
// left of the text caret by one unit, as on a measuring instrument. The
// caret position is remembered per item id, so that the next entry into the
// same editor puts the caret back on the same digit.
//
// Called by kvn_imgui_edit_scalar right after ImGui's scalar text entry, in
// the same frame, whenever the editor is in text entry. It reads ImGui's
// text-entry state of the item (ImGuiInputTextState) and, on a step, writes
// the new number into the entry's text; the value variable itself is left
// to ImGui's text entry, which applies the changed text like typed text.
// The number is written with the editor's format in the "C" locale.
//
// GUI thread only, inside an ImGui frame.
#pragma once
#include <imgui.h>

// data_type: ImGuiDataType_S32 or ImGuiDataType_Float step; any other type
// only keeps the caret memory. text_entry_started: the editor's flag (see
// kvn_imgui_editor_state.h), cleared here once the caret has been placed.
// value, minimum, maximum: of the data type; the range clamps a step only
// when maximum - minimum > 0 (null bounds: no clamping). format: the
// editor's printf format (its text around the conversion is left out of
// the entry). Returns true when the entry's text changed in this frame.
bool kvn_imgui_digit_step(ImGuiDataType data_type, bool* text_entry_started, const void* value, const void* minimum,
                          const void* maximum, const char* format, ImGuiID id);
