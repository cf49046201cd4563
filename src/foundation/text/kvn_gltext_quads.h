// The glyph records of a baked overlay font atlas and the quads that draw a
// text with them.
#pragma once
#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

inline constexpr int gltext_atlas_width = 2048;
inline constexpr int gltext_atlas_height = 1024;
inline constexpr int gltext_glyph_count = 256;

// One glyph's place in the atlas (pixels) and its placement relative to the
// pen: the fields of stb_truetype's baked character. A zero record draws
// nothing and does not move the pen.
struct gltext_glyph {
    std::uint16_t x0 = 0;
    std::uint16_t y0 = 0;
    std::uint16_t x1 = 0;
    std::uint16_t y1 = 0;
    float xoff = 0.0f;
    float yoff = 0.0f;
    float xadvance = 0.0f;
};

// Record i belongs to the byte value i (the glyph of code point i).
using gltext_glyph_table = std::array<gltext_glyph, gltext_glyph_count>;

// Floats per vertex (s, t, x, y) and per character (four vertices).
inline constexpr int gltext_floats_per_vertex = 4;
inline constexpr int gltext_floats_per_char = 16;

// Writes the quads of text into buffer, which grows to at least 16 floats
// per byte and never shrinks. The pen starts at (0, 0), y grows downward,
// no kerning; corners are snapped to whole pixels. Returns the number of
// characters written (the text's length).
int fill_gltext_quads(const gltext_glyph_table& glyphs, std::string_view text, std::vector<float>& buffer);
