// Times as hours : minutes : seconds : frames in four small drag fields, and
// a time field whose unit (milliseconds or timecode) the user chooses from
// a button beside it. Built on kvn_imgui_edit_scalar (drag mode, with its
// text entry and digit stepping); numbers show and are typed in the "C"
// locale.
//
// GUI thread only, inside an ImGui frame and window.
#pragma once
#include <map>
#include <string>

// The four fields in a row, each as wide as "000" and showing its value
// zero-padded to two digits; " : " between them. The fields carry no limit.
// A change sets changed; leaving a field after an edit sets edited; Ctrl +
// wheel over a field (no item active) steps it by 1, with Shift by 10, and
// sets both. text_entry follows whether a field is in keyboard text entry
// (the program passes the context's kvn_imgui_editor_state::timecode_text_entry).
void kvn_imgui_timecode_fields(const char* label, int& hours, int& minutes, int& seconds, int& frames, bool& changed,
                               bool& edited, bool& text_entry);

// A fraction 0..1 of a length in frames of frame_duration milliseconds,
// shown as the time it stands for (hours not wrapped at 24). A drag and the
// wheel apply at once, typed digits when the entry is left after an edit;
// the fields are then summed ("75" minutes carry into the hours) and the
// fraction clamped to 0..1. A length or duration of 0 shows disabled zeros.
// Returns true when the fraction was changed.
bool kvn_imgui_time_input(const char* label, float* fraction, int length, float frame_duration);

// Milliseconds 0..maximum as a timecode at the frame rate (0 or less: the
// program's frame rate, /performance/ framerate, and its default 30 when
// that is not above 0 either). Returns true when the milliseconds changed.
bool kvn_imgui_time_input_ms(const char* label, int* milliseconds, int maximum, float frame_rate);

// Milliseconds in the unit *unit (0: a drag field with speed, bounds and
// format; 1: the timecode at the program's frame rate), with a button that
// opens the list of units; choosing one changes only the presentation.
// Returns true when the milliseconds were changed.
bool kvn_imgui_time_field(int* unit, const char* label, int* milliseconds, float speed, int minimum, int maximum,
                          const char* format);

// Unit numbers and their (untranslated) names: 0 "ms", 1 "hh:mm:ss:ff".
// Built on first use.
std::map<int, std::string>& time_field_units();
