#include "kvn_mt_fast_dxt5_block.h"

#include <algorithm>
#include <cstdint>

namespace kvn_mt {
namespace {

struct rgb {
    int r, g, b;
};

// 8-bit channel to n bits, rounded.
int quantize(int v, int max) { return (v * max + 127) / 255; }

std::uint16_t pack565(const rgb& c) {
    return static_cast<std::uint16_t>((quantize(c.r, 31) << 11) | (quantize(c.g, 63) << 5) | quantize(c.b, 31));
}

rgb unpack565(std::uint16_t v) {
    const int r = (v >> 11) & 31, g = (v >> 5) & 63, b = v & 31;
    return {(r << 3) | (r >> 2), (g << 2) | (g >> 4), (b << 3) | (b >> 2)};
}

void put16(unsigned char* at, std::uint16_t v) {
    at[0] = static_cast<unsigned char>(v & 0xff);
    at[1] = static_cast<unsigned char>(v >> 8);
}

// Alpha half: a0 = max > a1 = min selects the eight-value palette
// a0, a1, (6a0 + a1) / 7, ..., (a0 + 6a1) / 7.
void encode_alpha(const unsigned char* rgba, unsigned char* block) {
    int lo = 255, hi = 0;
    for (int i = 0; i < 16; ++i) {
        lo = std::min<int>(lo, rgba[4 * i + 3]);
        hi = std::max<int>(hi, rgba[4 * i + 3]);
    }
    const int inset = (hi - lo) >> 5;
    hi -= inset;
    lo += inset;
    block[0] = static_cast<unsigned char>(hi);
    block[1] = static_cast<unsigned char>(lo);
    std::uint64_t bits = 0;
    const int range = hi - lo;
    if (range > 0) {
        static constexpr std::uint64_t index_of_level[8] = {1, 7, 6, 5, 4, 3, 2, 0};
        for (int i = 0; i < 16; ++i) {
            const int t = std::clamp(rgba[4 * i + 3] - lo, 0, range);
            const int level = (t * 14 + range) / (2 * range);
            bits |= index_of_level[level] << (3 * i);
        }
    }
    for (int k = 0; k < 6; ++k) {
        block[2 + k] = static_cast<unsigned char>(bits >> (8 * k));
    }
}

// Palette weight of end point 0 (times 3) for each colour index.
constexpr int weight_of_index[4] = {3, 0, 2, 1};

struct colour_ends {
    std::uint16_t c0, c1;
};

// Indices of the 16 pixels on the line from c1 to c0, by projection (all 0
// when the end points coincide).
std::uint32_t colour_indices(const unsigned char* rgba, colour_ends ends) {
    const rgb e0 = unpack565(ends.c0), e1 = unpack565(ends.c1);
    const rgb axis{e0.r - e1.r, e0.g - e1.g, e0.b - e1.b};
    const int length = axis.r * axis.r + axis.g * axis.g + axis.b * axis.b;
    std::uint32_t bits = 0;
    if (length == 0) {
        return bits;
    }
    static constexpr std::uint32_t index_of_level[4] = {1, 3, 2, 0};
    for (int i = 0; i < 16; ++i) {
        const unsigned char* p = rgba + 4 * i;
        const int t = (p[0] - e1.r) * axis.r + (p[1] - e1.g) * axis.g + (p[2] - e1.b) * axis.b;
        const int level = std::clamp((t * 6 + length) / (2 * length), 0, 3);
        bits |= index_of_level[level] << (2 * i);
    }
    return bits;
}

// Corners of the bounding box on the diagonal that follows the colours:
// a channel that falls while blue rises (or green, when blue is flat) has
// its ends swapped.
colour_ends bounding_diagonal(const unsigned char* rgba) {
    rgb lo{255, 255, 255}, hi{0, 0, 0};
    for (int i = 0; i < 16; ++i) {
        const unsigned char* p = rgba + 4 * i;
        lo = {std::min<int>(lo.r, p[0]), std::min<int>(lo.g, p[1]), std::min<int>(lo.b, p[2])};
        hi = {std::max<int>(hi.r, p[0]), std::max<int>(hi.g, p[1]), std::max<int>(hi.b, p[2])};
    }
    const rgb twice_mid{lo.r + hi.r, lo.g + hi.g, lo.b + hi.b};
    int rb = 0, gb = 0, rg = 0;
    for (int i = 0; i < 16; ++i) {
        const unsigned char* p = rgba + 4 * i;
        const int r = 2 * p[0] - twice_mid.r, g = 2 * p[1] - twice_mid.g, b = 2 * p[2] - twice_mid.b;
        rb += r * b;
        gb += g * b;
        rg += r * g;
    }
    if (hi.b > lo.b) {
        if (rb < 0) std::swap(lo.r, hi.r);
        if (gb < 0) std::swap(lo.g, hi.g);
    } else if (rg < 0) {
        std::swap(lo.r, hi.r);
    }
    return {pack565(hi), pack565(lo)};
}

// One least-squares fit of both end points to the pixels for the given
// indices; the ends stay as they are when every pixel has one weight.
colour_ends refine(const unsigned char* rgba, std::uint32_t bits, colour_ends ends) {
    int aa = 0, bb = 0, ab = 0;
    rgb d{0, 0, 0}, e{0, 0, 0};
    for (int i = 0; i < 16; ++i) {
        const int w = weight_of_index[(bits >> (2 * i)) & 3], v = 3 - w;
        const unsigned char* p = rgba + 4 * i;
        aa += w * w;
        bb += v * v;
        ab += w * v;
        d = {d.r + w * p[0], d.g + w * p[1], d.b + w * p[2]};
        e = {e.r + v * p[0], e.g + v * p[1], e.b + v * p[2]};
    }
    const int det = aa * bb - ab * ab;
    if (det == 0) {
        return ends;
    }
    // End point values times 3 cancel the weights' factor 3.
    auto solve0 = [&](int dc, int ec) { return std::clamp(3 * (bb * dc - ab * ec) / det, 0, 255); };
    auto solve1 = [&](int dc, int ec) { return std::clamp(3 * (aa * ec - ab * dc) / det, 0, 255); };
    const rgb e0{solve0(d.r, e.r), solve0(d.g, e.g), solve0(d.b, e.b)};
    const rgb e1{solve1(d.r, e.r), solve1(d.g, e.g), solve1(d.b, e.b)};
    return {pack565(e0), pack565(e1)};
}

// Colour half: the four-colour palette (BC3 always decodes four colours),
// c0 >= c1 as stored.
void encode_colour(const unsigned char* rgba, unsigned char* block) {
    colour_ends ends = bounding_diagonal(rgba);
    if (ends.c0 < ends.c1) std::swap(ends.c0, ends.c1);
    ends = refine(rgba, colour_indices(rgba, ends), ends);
    if (ends.c0 < ends.c1) std::swap(ends.c0, ends.c1);
    const std::uint32_t bits = colour_indices(rgba, ends);
    put16(block, ends.c0);
    put16(block + 2, ends.c1);
    for (int k = 0; k < 4; ++k) {
        block[4 + k] = static_cast<unsigned char>(bits >> (8 * k));
    }
}

}  // namespace

void compress_fast_dxt5_block(const unsigned char* rgba, unsigned char* block) {
    encode_alpha(rgba, block);
    encode_colour(rgba, block + 8);
}

}  // namespace kvn_mt
