// The process-wide state that the program's own number editors share
// (kvn_imgui_edit_scalar.h, kvn_imgui_value_sliders.h, kvn_imgui_digit_step.h).
// Neither value is stored anywhere; GUI thread only.
#pragma once

// Releases of the Ctrl key over a slider-like editor, counted up to 3; the
// editors show their Ctrl / Shift+Ctrl hint only while it is below 3.
extern int imgui_ctrl_hint_count;

// Set by an editor in the frame it enters keyboard text entry; the digit
// stepping of that entry consumes and clears it in the same frame.
extern bool imgui_text_entry_started;

// True while one of the timecode fields (kvn_imgui_time_fields.h) is in
// keyboard text entry.
extern bool imgui_timecode_text_entry;
