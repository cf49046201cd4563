// Timecode texts "HH:MM:SS:FF" as comments of timecode cues carry them:
// recognising one and ordering two.
#pragma once
#include <wx/string.h>

// True for a timecode text of two digits each, "HH:MM:SS:FF", with minutes
// and seconds below 60 and frames below 40.
bool is_timecode_text(const wxString& text);
// Orders two texts as timecodes: plain text order when both are timecodes;
// a text that is none comes before every timecode (-1 when a is none, 1
// when only b is none).
int compare_timecode_text(const wxString& a, const wxString& b);
