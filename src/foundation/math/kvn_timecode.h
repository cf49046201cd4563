// Times as text and back: milliseconds as a plain number, as a readable
// "1h 2m 3s 4ms" or as a timecode HH:MM:SS:FF; frame numbers as timecodes.
//
// format_timecode and parse_timecode use the program's frame rate,
// /performance/ framerate of the given store, read at every call (a rate of 0 or less counts
// as 30 frames per second). The frame functions take the frame duration in
// milliseconds from their caller. Divisions and conversions to whole
// numbers truncate toward zero.
#pragma once
#include <cstdint>

#include <wx/string.h>

class kvn_config;

enum kvn_time_format : int {
    kvn_time_milliseconds = 0,  // "1500"
    kvn_time_readable = 1,      // "1s 500ms"
    kvn_time_timecode = 2,      // "00:00:01:15"
};

// Any kind other than the three above gives an empty text. Hours are not
// wrapped at 24; a negative time gives signed fields.
wxString format_timecode(kvn_config& config, std::int32_t milliseconds, int kind);

// Reads a timecode of four ':'-separated fields, or else a readable time of
// numbers and units ("1.5 s", "2m 30s", "500ms"; a bare number counts as
// milliseconds). Never fails: unreadable parts count as 0.
std::int32_t parse_timecode(kvn_config& config, const wxString& text);

// Hours, minutes and seconds separated by ':' (time of day of the timer
// input), in milliseconds. Missing or unreadable fields count as 0.
std::int64_t parse_colon_fields(const wxString& text);

// Frame number as HH:MM:SS:FF at the given frame duration; empty when the
// duration is 0.
wxString format_time_with_frame(std::int32_t frame, float frame_duration_ms);

// Frame count of a timecode [[[[DD:]HH:]MM:]SS:]FF at the given frame
// duration (0 or less counts as 30 frames per second); -1 for a text with
// other characters, more than five fields or a count beyond the int range.
std::int32_t timecode_to_frames(const wxString& text, float frame_duration_ms);
