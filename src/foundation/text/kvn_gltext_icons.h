// The icons in the overlay code page: each icon of kvn_icon_glyph::all is
// drawn at a control-character byte of its own (1 to 6, in the order of
// that list), whose glyph record the atlas bakes from the icon font instead
// of the UI font.
#pragma once
#include <optional>
#include <string_view>

#include "foundation/text/kvn_gltext_quads.h"

// The overlay byte of an icon's code point; nothing for other code points.
std::optional<unsigned char> gltext_icon_byte(char32_t code_point);

// Whether the bytes hold an icon's byte.
bool gltext_has_icon_bytes(std::string_view text);

// The pen's advance over the bytes, in pixels (the sum of their glyphs'
// advances): how wide texts with icons are measured.
float gltext_advance_width(const gltext_glyph_table& glyphs, std::string_view text);
