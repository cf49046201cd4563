// Filling a fixed-size byte buffer (an ImGui text field's) with a text in
// UTF-8 without overflowing it: at most max_chars characters, cut at a
// character boundary so that the terminating zero always fits.
#pragma once
#include <cstddef>
#include <span>

#include <wx/string.h>

// Returns the number of bytes written before the terminator. A buffer of
// size 0 is left alone.
std::size_t fill_utf8_buffer(const wxString& text, std::size_t max_chars, std::span<char> buffer);
