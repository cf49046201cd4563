// The text of one stage file of an effect pack, from its bytes: a byte
// order mark (UTF-8, UTF-16 or UTF-32, either byte order) decides the
// encoding; without one the bytes are UTF-8 when they are valid UTF-8,
// else ISO-8859-1. Lines end at LF, CR LF or CR; the text is every line
// followed by one line feed, so a text that is not empty ends with one.
// Bytes in a marked encoding that do not decode give an empty text.
//
// Any thread.
#pragma once
#include <string>

// The stage text in UTF-8.
std::string decode_effect_stage_text(const std::string& bytes);
