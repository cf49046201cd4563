// The measured frame rate: the engine times of the last frames the layout
// pass drew (at most 2 x the configured frame rate of them).
//
// Threads: the GUI thread records frames and reads the rate; the frame
// timer's thread resets the queue when no frame can be rendered. One lock
// serialises the three.
#pragma once
#include <cstddef>

// Appends the engine time (milliseconds) and drops the oldest entries
// beyond max_entries.
void record_frame_time(double engine_time_ms, std::size_t max_entries);
// (count - 1) x 1000 / (newest - oldest); 0 with fewer than two entries or
// when newest and oldest are equal.
float get_measured_framerate();
void reset_frame_times();
std::size_t frame_time_count();
