#include "media/avi/avi_pixel_rows.h"

#include <bit>
#include <cstddef>
#include <cstring>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "media/avi/avi_bitmap_info.h"

namespace {

#if defined(__x86_64__)
// Read once at load; the processor's features are probed first.
const bool rows_have_ssse3 = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("ssse3") != 0;
}();

// Four 4-byte pixels become 12 bytes in one shuffle; each store writes 16
// bytes, the last 4 of which the next group overwrites, so the row's last
// group is left to the caller. Answers the pixels converted.
__attribute__((target("ssse3"))) int convert_row_ssse3(const std::uint8_t* source, int width, std::uint8_t* target) {
    const __m128i order = _mm_setr_epi8(0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1);
    int x = 0;
    for (; x + 8 <= width; x += 4) {
        const __m128i pixels = _mm_loadu_si128(reinterpret_cast<const __m128i*>(source + std::size_t(x) * 4));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(target + std::size_t(x) * 3), _mm_shuffle_epi8(pixels, order));
    }
    return x;
}
#endif

// Pixels from x on: four (16 bytes) become 12 bytes in two words
// (little-endian byte order), then one at a time.
static_assert(std::endian::native == std::endian::little);
void convert_row_rest(const std::uint8_t* source, int x, int width, std::uint8_t* target) {
    source += std::size_t(x) * 4;
    target += std::size_t(x) * 3;
    for (; x + 4 <= width; x += 4) {
        std::uint64_t first = 0;
        std::uint64_t second = 0;
        std::memcpy(&first, source, 8);
        std::memcpy(&second, source + 8, 8);
        const std::uint64_t low = (first & 0xFFFFFFull) | ((first >> 8) & 0xFFFFFF000000ull) | (second << 48);
        const auto high = static_cast<std::uint32_t>(((second >> 16) & 0xFFull) | ((second >> 24) & 0xFFFFFF00ull));
        std::memcpy(target, &low, 8);
        std::memcpy(target + 8, &high, 4);
        source += 16;
        target += 12;
    }
    for (; x < width; ++x) {
        std::memcpy(target, source, 3);
        source += 4;
        target += 3;
    }
}

}  // namespace

void avi_pixel_rows::to_bgr24(const std::uint8_t* in, int width, int height, std::uint8_t* out) {
    const auto row = static_cast<std::size_t>(avi_bitmap_info::row_bytes_24(width));
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* source = in + static_cast<std::size_t>(y) * static_cast<std::size_t>(width) * 4;
        std::uint8_t* target = out + static_cast<std::size_t>(y) * row;
        int x = 0;
#if defined(__x86_64__)
        if (rows_have_ssse3) x = convert_row_ssse3(source, width, target);
#endif
        convert_row_rest(source, x, width, target);
    }
}
