// Byte-order and orientation exports: each runs over whole pixel groups (or
// rows) in runs of about 256 KiB, taken by whichever thread is free.
#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <utility>

#include "kvn_mt_library_state.h"
#include "kvn_mt_utils.h"

namespace {

// Groups of up to 4 bytes in one run.
constexpr std::int64_t pixel_run = 65536;

// Runs body(i) for every group i of `groups` on the pool.
template <typename Body>
void for_each_group(int groups, Body body) {
    // Runs may execute in any order and at the same time, so body(i) must touch no group but its
    // own.
    kvn_mt::workers.run_ranges(groups, pixel_run, kvn_mt::team_size(), [&](std::int64_t begin, std::int64_t end) {
        for (auto i = static_cast<int>(begin); i < end; ++i) {
            body(i);
        }
    });
}

}  // namespace

extern "C" void mt_flip_it(char* buffer, int _rgbsize) {
    // Swapping the outer bytes is its own inverse, so one function serves both directions. A size
    // of 10 gives 3 groups and leaves byte 9 alone.
    for_each_group(_rgbsize / 3, [buffer](int i) { std::swap(buffer[3 * i], buffer[3 * i + 2]); });
}

extern "C" void mt_flip_it_argb(char* buffer, int _rgbsize) {
    for_each_group(_rgbsize / 4, [buffer](int i) {
        char* p = buffer + 4 * i;
        // Rotates left by one byte: A R G B becomes R G B A.
        std::rotate(p, p + 1, p + 4);
    });
}

extern "C" void mt_flip_it_bgra(char* buffer, int _rgbsize) {
    for_each_group(_rgbsize / 4, [buffer](int i) { std::swap(buffer[4 * i], buffer[4 * i + 2]); });
}

extern "C" void mt_flip_it_and_expand_to_rgba(const char* inbuffer, unsigned char* outbuffer, int _rgbasize) {
    // The size counts output bytes: 16 of them make 4 pixels and read 12 input bytes. The buffers
    // must not overlap, since writing group i at 4 * i would overwrite input of later groups.
    for_each_group(_rgbasize / 4, [inbuffer, outbuffer](int i) {
        const char* in = inbuffer + 3 * i;
        unsigned char* out = outbuffer + 4 * i;
        out[0] = static_cast<unsigned char>(in[2]);
        out[1] = static_cast<unsigned char>(in[1]);
        out[2] = static_cast<unsigned char>(in[0]);
        out[3] = 255;
    });
}

extern "C" void mt_kill_alpha_bgra(unsigned char* buffer, int _rgbasize) {
    for_each_group(_rgbasize / 4, [buffer](int i) { buffer[4 * i + 3] = 255; });
}

extern "C" void mt_flip_rgba_image_vertical(char* buffer, int width, int height) {
    // An image of one row is already its own mirror image.
    if (width <= 0 || height <= 1) {
        return;
    }
    const std::size_t row_bytes = static_cast<std::size_t>(width) * 4;
    const std::size_t total = row_bytes * static_cast<std::size_t>(height);
    // The nothrow form keeps an exception from leaving a C function; without memory the image
    // stays as it was.
    const std::unique_ptr<char[]> flipped(new (std::nothrow) char[total]);
    if (!flipped) {
        return;
    }
    // A run holds about 262144 bytes: at width 1920 a row has 7680 bytes, which gives 34 rows.
    // Rows above 262144 bytes would give 0, hence the minimum of 1.
    const auto rows_per_run = static_cast<std::int64_t>(std::max<std::size_t>(4 * pixel_run / row_bytes, 1));
    kvn_mt::workers.run_ranges(height, rows_per_run, kvn_mt::team_size(), [&](std::int64_t begin, std::int64_t end) {
        for (auto i = static_cast<std::size_t>(begin); i < static_cast<std::size_t>(end); ++i) {
            std::memcpy(flipped.get() + i * row_bytes, buffer + (static_cast<std::size_t>(height) - 1 - i) * row_bytes,
                        row_bytes);
        }
    });
    // Copied back only after all runs are done, because they still read their source rows from
    // buffer.
    std::memcpy(buffer, flipped.get(), total);
}
