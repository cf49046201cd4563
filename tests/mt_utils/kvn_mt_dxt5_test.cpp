// The four DXT5 exports, decoded back with libsquish.
#include <gtest/gtest.h>
#include <squish.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "kvn_mt_utils.h"

namespace {

using encoder = void (*)(const char*, char*, int, int);

// Holds the four DXT5 encoders to the same rules by running each test over one table: bounded
// error on a test picture, blocks in memory order, and only whole blocks written. picture makes a
// repeatable input, decode turns blocks back into RGBA with libsquish, and rms measures the
// difference. With one decoder for all of them, differences in error come from the encoders. The
// block tests fill their output with 'g' first, so that a write beyond the expected blocks shows.
struct named_encoder {
    const char* name;
    encoder encode;
    double max_rms;  // allowed RMS error per channel on the test picture
};

// Bounds: measured on picture() (2.5 to 2.6 for every encoder) plus
// headroom.
const named_encoder encoders[] = {
    {"fastdxtc", mt_compress_dxt5_fastdxtc, 3.0},
    {"squish_fast", mt_compress_dxt5_squish_fast, 3.0},
    {"squish_slow", mt_compress_dxt5_squish_slow, 3.0},
    {"stb", mt_compress_dxt5_stb, 3.0},
};

// Gradients in every channel with a little noise and some hard edges.
std::vector<unsigned char> picture(int w, int h) {
    // The seed is fixed and the C++ standard defines this generator's sequence, so each run
    // measures the same picture and the error bounds stay meaningful.
    std::mt19937 rng(3);
    std::vector<unsigned char> p(static_cast<std::size_t>(w) * h * 4);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            unsigned char* px = &p[(static_cast<std::size_t>(y) * w + x) * 4];
            // Gives -4 to 4. The same value goes to red, green and alpha of the pixel.
            const int noise = static_cast<int>(rng() % 9) - 4;
            // Cells of 13 x 11 pixels do not line up with the 4 x 4 blocks, so many edges fall
            // inside a block; the one at x = 13 cuts the block of columns 12 to 15.
            const bool edge = ((x / 13) + (y / 11)) % 2 == 0;
            // Without the clamp, noise of -4 at x = 0 would wrap to 252 when cast to a byte.
            px[0] = static_cast<unsigned char>(std::clamp(x * 255 / w + noise, 0, 255));
            px[1] = static_cast<unsigned char>(std::clamp(y * 255 / h + noise, 0, 255));
            px[2] = static_cast<unsigned char>(edge ? 40 : 200);
            px[3] = static_cast<unsigned char>(std::clamp((x + y) * 255 / (w + h) + noise, 0, 255));
        }
    }
    return p;
}

// libsquish reads 16 bytes for each 4 x 4 block, counting partly covered ones, so blocks must be
// that long. The callers pass only sizes that are multiples of 4.
std::vector<unsigned char> decode(const std::vector<char>& blocks, int w, int h) {
    std::vector<unsigned char> rgba(static_cast<std::size_t>(w) * h * 4);
    squish::DecompressImage(rgba.data(), w, h, blocks.data(), squish::kDxt5);
    return rgba;
}

// Averages over all bytes, alpha included. Both vectors must have the same length and not be
// empty; the bytes are promoted to int, so negative differences square correctly.
double rms(const std::vector<unsigned char>& a, const std::vector<unsigned char>& b) {
    double sum = 0;
    for (std::size_t i = 0; i < a.size(); ++i) sum += (a[i] - b[i]) * (a[i] - b[i]);
    return std::sqrt(sum / static_cast<double>(a.size()));
}

TEST(dxt5_encoders, PictureDecodesWithinTheStatedError) {
    const int w = 128, h = 64;
    const std::vector<unsigned char> in = picture(w, h);
    std::map<std::string, double> errors;
    for (const named_encoder& e : encoders) {
        // 32 * 16 blocks of 16 bytes give 8192 bytes, a quarter of the RGBA input.
        std::vector<char> blocks(static_cast<std::size_t>(w / 4) * (h / 4) * 16);
        e.encode(reinterpret_cast<const char*>(in.data()), blocks.data(), w, h);
        errors[e.name] = rms(in, decode(blocks, w, h));
        EXPECT_LE(errors[e.name], e.max_rms) << e.name;
        RecordProperty(e.name, std::to_string(errors[e.name]));
    }
    // Tighter than the table's bound: if stb measures 2.5, fastdxtc may reach 2.75 and not 3.0.
    EXPECT_LE(errors["fastdxtc"], 1.1 * errors["stb"]) << "the fast encoder stays close to stb_dxt";
}

// Blocks of one colour (exact in 5:6:5) decode without error; an 8 x 4
// image gives its two blocks in memory order.
TEST(dxt5_encoders, BlocksLandInMemoryOrder) {
    // 0 and 255 survive the trip through 5:6:5 unchanged, and DXT5 stores its alpha end points in
    // 8 bits, so 128 is exact too. That allows the comparison for equality below.
    const unsigned char left[4] = {255, 0, 0, 128}, right[4] = {0, 255, 255, 255};
    std::vector<unsigned char> in(8 * 4 * 4);
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 8; ++x) std::copy_n(x < 4 ? left : right, 4, &in[(y * 8 + x) * 4]);
    }
    for (const named_encoder& e : encoders) {
        SCOPED_TRACE(e.name);
        // Two blocks take 32 bytes; the 16 after them are a guard that must still read 'g'.
        std::vector<char> blocks(2 * 16 + 16, 'g');
        e.encode(reinterpret_cast<const char*>(in.data()), blocks.data(), 8, 4);
        EXPECT_EQ(decode(blocks, 8, 4), in);
        EXPECT_TRUE(std::all_of(blocks.begin() + 32, blocks.end(), [](char c) { return c == 'g'; }));

        // Each block is what the same encoder makes of that 4 x 4 image alone.
        for (int half = 0; half < 2; ++half) {
            std::vector<unsigned char> solid(4 * 4 * 4);
            for (int i = 0; i < 16; ++i) std::copy_n(half == 0 ? left : right, 4, &solid[i * 4]);
            std::vector<char> one(16 + 16, 'g');
            e.encode(reinterpret_cast<const char*>(solid.data()), one.data(), 4, 4);
            // Equal bytes, not just equal pixels: a block must not depend on its neighbour or on
            // its place in the image.
            EXPECT_TRUE(std::equal(one.begin(), one.begin() + 16, blocks.begin() + 16 * half)) << half;
            EXPECT_TRUE(std::all_of(one.begin() + 16, one.end(), [](char c) { return c == 'g'; }));
        }
    }
}

// Sizes that are not multiples of 4: only whole blocks are written.
TEST(dxt5_encoders, PartialBlocksAreLeftOut) {
    const std::vector<unsigned char> in = picture(6, 7);
    for (const named_encoder& e : encoders) {
        // 6 x 7 holds one whole block, so bytes 16 to 63 must stay 'g'. Rounding up would give 2 x
        // 2 blocks, which just fill these 64 bytes.
        std::vector<char> blocks(64, 'g');
        e.encode(reinterpret_cast<const char*>(in.data()), blocks.data(), 6, 7);
        EXPECT_TRUE(std::all_of(blocks.begin() + 16, blocks.end(), [](char c) { return c == 'g'; })) << e.name;
        // Three pixels across hold no whole block, so nothing may be written, whatever the height.
        e.encode(reinterpret_cast<const char*>(in.data()), blocks.data() + 16, 3, 7);
        EXPECT_EQ(blocks[16], 'g') << e.name;
    }
}

}  // namespace
