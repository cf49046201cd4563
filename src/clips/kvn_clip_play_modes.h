// kvn_clip_play_modes: the clip's play-mode table, seven translated names
// in a fixed order: "stop", "loop", "oneshot", "bounce", "jitter",
// "random", "stop###end" (the last holds the position at the start of the
// media and shows as "stop"; the part after "###" only keeps ImGui items
// apart). A clip's Mode value v picks an entry: the clock rounds 7 x v,
// names truncate it. The table is built again whenever the first clock
// record comes to life, so it follows the user-interface language.
//
// GUI thread only.
#pragma once
#include <wx/string.h>

#include <vector>

namespace kvn_clip_play_modes {

inline constexpr int count = 7;
inline constexpr int stop = 0;
inline constexpr int loop = 1;
inline constexpr int oneshot = 2;
inline constexpr int bounce = 3;
inline constexpr int jitter = 4;
inline constexpr int random = 5;
inline constexpr int stop_at_start = 6;
// What the clock's rounding gives for values from 13/14 up: one past the
// table, treated like stop_at_start.
inline constexpr int past_end = 7;

// Translates the seven names afresh.
void rebuild();
const std::vector<wxString>& names();

// The clock's index: nearest integer to 7 x clamp(v, 0, 1), so 0..7.
int clock_index(float value);
// The name's index: truncate(7 x clamp(v, 0, 1)), kept inside the table
// (a value of 1.0 names the last entry).
int name_index(float value);
// The Mode value of an index: index x (1 / 7), as a float, at most 1.
float value_of(int index);
// The table entry for a Mode value.
const wxString& name_of(float value);

}  // namespace kvn_clip_play_modes

// The Mode value of a (translated) name: the first entry with that text,
// 0 when none matches.
float play_mode_to_value(const wxString& name);
