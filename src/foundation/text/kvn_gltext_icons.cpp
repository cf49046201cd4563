/*
 * Gives icons their overlay bytes by position in the icon list, and recognises and measures texts
 * by those bytes.
 */
#include "foundation/text/kvn_gltext_icons.h"

#include <algorithm>

#include "foundation/text/kvn_icon_glyphs.h"

namespace {

// Byte 0 is left out because it would end the C string in which a text is drawn.
constexpr unsigned char first_icon_byte = 1;

}  // namespace

std::optional<unsigned char> gltext_icon_byte(char32_t code_point) {
    const auto& icons = kvn_icon_glyph::all;
    const auto found = std::find(icons.begin(), icons.end(), code_point);
    if (found == icons.end()) return std::nullopt;
    // circular_arrow, at index 2, gets byte 1 + 2 = 3.
    return static_cast<unsigned char>(first_icon_byte + (found - icons.begin()));
}

bool gltext_has_icon_bytes(std::string_view text) {
    return std::any_of(text.begin(), text.end(), [](char byte) {
        const auto value = static_cast<unsigned char>(byte);
        return value >= first_icon_byte && value < first_icon_byte + kvn_icon_glyph::all.size();
    });
}

float gltext_advance_width(const gltext_glyph_table& glyphs, std::string_view text) {
    float width = 0.0f;
    // Without the cast, bytes from 0x80 up would be negative indexes where char is signed.
    for (const char byte : text) width += glyphs[static_cast<unsigned char>(byte)].xadvance;
    return width;
}
