// The mouse position over the main canvas, in canvas pixels (client
// coordinates times the content scale, truncated). It is taken from the
// toolkit at most once per frame (kvn_shell::frame_counter), so every
// query of one frame sees the same position.
//
// Throws std::logic_error while the shell has registered no main canvas
// (or no main frame, for the content scale). GUI thread only.
#pragma once
#include <utility>

std::pair<int, int> get_mouse_position();     // y down from the top
std::pair<int, int> get_mouse_position_gl();  // y up: (x, canvas_height - y)

// x limited to 0..canvas_width and y to 0..canvas_height, then y up.
std::pair<int, int> get_mouse_position_clamped();
std::pair<double, double> get_mouse_position_clamped_double();

// In layout units, y up: (x, canvas_height - y) times 17 / canvas_width.
std::pair<double, double> get_mouse_position_layout();
