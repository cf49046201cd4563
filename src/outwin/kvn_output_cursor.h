// The mouse cursor of the output windows: a 32 x 32 picture whose black is
// transparent, so the output shows no cursor at all, or, when the tiny
// cursor is asked for ((/windows/out/, hideorusetinyoutwincursor)), a
// two-pixel mark in the top-left corner: white at column 0 row 0 and
// (10, 10, 10) at column 0 row 1. The hot spot is the top-left pixel.
// GUI thread.
#pragma once
#include <wx/cursor.h>
#include <wx/image.h>

inline constexpr int kvn_output_cursor_size = 32;

// The picture; not ok when its memory could not be had.
wxImage kvn_output_cursor_image(bool tiny_cursor);

// The cursor made from the picture; not ok when the picture could not be made.
wxCursor kvn_make_output_cursor(bool tiny_cursor);
