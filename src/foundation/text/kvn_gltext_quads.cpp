/*
 * Turns a text into textured quads by walking its bytes with a pen. Each byte selects a glyph
 * record, which is placed at the pen, written out as floats and then moves the pen on. The pen
 * keeps its fraction and only corners are rounded, so rounding errors do not add up along the
 * text.
 */
#include "foundation/text/kvn_gltext_quads.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace {

struct glyph_quad {
    float x0, y0, x1, y1;
    float s0, t0, s1, t1;
};

glyph_quad place_glyph(const gltext_glyph& glyph, float pen) {
    // Rounds to the nearest pixel: pen 10.4 with xoff -0.7 gives floor(10.2) = 10.
    const int x0 = static_cast<int>(std::floor(static_cast<double>(pen) + glyph.xoff + 0.5));
    const int y0 = static_cast<int>(std::floor(static_cast<double>(glyph.yoff) + 0.5));
    return {static_cast<float>(x0),
            static_cast<float>(y0),
            static_cast<float>(x0 + glyph.x1 - glyph.x0),
            static_cast<float>(y0 + glyph.y1 - glyph.y0),
            glyph.x0 / static_cast<float>(gltext_atlas_width),
            glyph.y0 / static_cast<float>(gltext_atlas_height),
            glyph.x1 / static_cast<float>(gltext_atlas_width),
            glyph.y1 / static_cast<float>(gltext_atlas_height)};
}

void write_quad(const glyph_quad& q, float* out) {
    const float vertices[gltext_floats_per_char] = {q.s0, q.t0, q.x0, q.y0, q.s1, q.t0, q.x1, q.y0,
                                                    q.s1, q.t1, q.x1, q.y1, q.s0, q.t1, q.x0, q.y1};
    std::copy(std::begin(vertices), std::end(vertices), out);
}

}  // namespace

int fill_gltext_quads(const gltext_glyph_table& glyphs, std::string_view text, std::vector<float>& buffer) {
    const std::size_t needed = text.size() * gltext_floats_per_char;
    // The buffer may be longer than this text needs, so callers must go by the returned count, not
    // by its size.
    if (buffer.size() < needed) buffer.resize(needed);
    float pen = 0.0f;
    float* out = buffer.data();
    for (const char byte : text) {
        const gltext_glyph& glyph = glyphs[static_cast<unsigned char>(byte)];
        write_quad(place_glyph(glyph, pen), out);
        out += gltext_floats_per_char;
        pen += glyph.xadvance;
    }
    return static_cast<int>(text.size());
}
