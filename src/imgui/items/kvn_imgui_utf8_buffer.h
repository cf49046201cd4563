// A toolkit string as the text of a fixed ImGui text buffer.
#pragma once
#include <array>

#include <wx/string.h>

using kvn_imgui_text_buffer = std::array<char, 2048>;

// Zero-fills the buffer and copies the text in UTF-8, cut to at most 2048
// characters and 2047 bytes at a character boundary, so that the
// terminating zero always fits. Returns the buffer's characters.
char* to_utf8_buffer(kvn_imgui_text_buffer& destination, const wxString& text);
