// How a text button fits its label into the room it has: a path shows its
// file name, a label still too long ends in "..", and while the pointer
// rests on the button the whole label scrolls into view.
#pragma once
#include <cstdint>

#include <wx/string.h>

// room: the number of characters that fit (at least 2 is sensible).
// scrolling: the pointer has rested on the button long enough; elapsed_ms:
// engine milliseconds since it came over the button.
//
// Not scrolling, a label longer than room keeps only what follows its last
// '\\' or '/' (paths from either system look the same), and when that is
// still too long, its first room - 1 characters followed by "..".
// Scrolling, the whole label shows room characters from position
// (elapsed_ms - 1000) / 250, kept between 0 and length - room.
wxString shorten_label(const wxString& text, int room, bool scrolling, std::int64_t elapsed_ms);
