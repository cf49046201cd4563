// Byte-order and orientation exports: one parallel loop each over whole
// pixel groups (or rows), split evenly over the team.
#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <utility>

#include "kvn_mt_library_state.h"
#include "kvn_mt_utils.h"

extern "C" void mt_flip_it(char* buffer, int _rgbsize) {
    const int threads = kvn_mt::team_size();
    const int groups = _rgbsize / 3;
#pragma omp parallel for schedule(static) num_threads(threads)
    for (int i = 0; i < groups; ++i) {
        std::swap(buffer[3 * i], buffer[3 * i + 2]);
    }
}

extern "C" void mt_flip_it_argb(char* buffer, int _rgbsize) {
    const int threads = kvn_mt::team_size();
    const int groups = _rgbsize / 4;
#pragma omp parallel for schedule(static) num_threads(threads)
    for (int i = 0; i < groups; ++i) {
        char* p = buffer + 4 * i;
        std::rotate(p, p + 1, p + 4);
    }
}

extern "C" void mt_flip_it_bgra(char* buffer, int _rgbsize) {
    const int threads = kvn_mt::team_size();
    const int groups = _rgbsize / 4;
#pragma omp parallel for schedule(static) num_threads(threads)
    for (int i = 0; i < groups; ++i) {
        std::swap(buffer[4 * i], buffer[4 * i + 2]);
    }
}

extern "C" void mt_flip_it_and_expand_to_rgba(const char* inbuffer, unsigned char* outbuffer, int _rgbasize) {
    const int threads = kvn_mt::team_size();
    const int pixels = _rgbasize / 4;
#pragma omp parallel for schedule(static) num_threads(threads)
    for (int i = 0; i < pixels; ++i) {
        const char* in = inbuffer + 3 * i;
        unsigned char* out = outbuffer + 4 * i;
        out[0] = static_cast<unsigned char>(in[2]);
        out[1] = static_cast<unsigned char>(in[1]);
        out[2] = static_cast<unsigned char>(in[0]);
        out[3] = 255;
    }
}

extern "C" void mt_kill_alpha_bgra(unsigned char* buffer, int _rgbasize) {
    const int threads = kvn_mt::team_size();
    const int groups = _rgbasize / 4;
#pragma omp parallel for schedule(static) num_threads(threads)
    for (int i = 0; i < groups; ++i) {
        buffer[4 * i + 3] = 255;
    }
}

extern "C" void mt_flip_rgba_image_vertical(char* buffer, int width, int height) {
    const int threads = kvn_mt::team_size();
    if (width <= 0 || height <= 1) {
        return;
    }
    const std::size_t row_bytes = static_cast<std::size_t>(width) * 4;
    const std::size_t total = row_bytes * static_cast<std::size_t>(height);
    const std::unique_ptr<char[]> flipped(new (std::nothrow) char[total]);
    if (!flipped) {
        return;
    }
#pragma omp parallel for schedule(static) num_threads(threads)
    for (int i = 0; i < height; ++i) {
        std::memcpy(flipped.get() + static_cast<std::size_t>(i) * row_bytes,
                    buffer + static_cast<std::size_t>(height - 1 - i) * row_bytes, row_bytes);
    }
    std::memcpy(buffer, flipped.get(), total);
}
