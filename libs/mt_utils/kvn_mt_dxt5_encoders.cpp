// The four parallel DXT5 exports: one loop over all whole 4 x 4 blocks of
// the image, each encoded by the export's block encoder.
#include <squish.h>
#include <stb/stb_dxt.h>

#include <omp.h>

#include <algorithm>
#include <cstring>

#include "kvn_mt_fast_dxt5_block.h"
#include "kvn_mt_library_state.h"
#include "kvn_mt_utils.h"

namespace {

// Encodes the whole blocks of a width x height RGBA image with
// encode(const unsigned char* rgba64, unsigned char* block16). Blocks are
// numbered row by row and handed out in runs to whichever thread of a team
// of the caller's OpenMP thread count is free.
template <typename Encoder>
void compress_dxt5_blocks(const char* inBuf, char* outBuf, int width, int height, Encoder encode) {
    if (width < 4 || height < 4) {
        return;
    }
    const long columns = width / 4;
    const long block_count = columns * (height / 4);
    const std::size_t row_bytes = static_cast<std::size_t>(width) * 4;
    const auto* in = reinterpret_cast<const unsigned char*>(inBuf);
    auto* out = reinterpret_cast<unsigned char*>(outBuf);
    const int team = omp_get_max_threads();
    // About 64 runs a thread: small enough that a thread losing its core
    // holds back little, large enough that handing out costs nothing.
    const long run = std::max(block_count / (64L * team), 16L);

    kvn_mt::workers.run_ranges(block_count, run, team, [&](std::int64_t begin, std::int64_t end) {
        for (long n = static_cast<long>(begin); n < end; ++n) {
            const long bx = n % columns, by = n / columns;
            unsigned char source[64];
            const unsigned char* first = in + static_cast<std::size_t>(4 * by) * row_bytes + 16 * bx;
            for (int row = 0; row < 4; ++row) {
                std::memcpy(source + 16 * row, first + row * row_bytes, 16);
            }
            encode(source, out + 16 * n);
        }
    });
}

}  // namespace

extern "C" void mt_compress_dxt5_fastdxtc(const char* inBuf, char* outBuf, int width, int height) {
    compress_dxt5_blocks(inBuf, outBuf, width, height, kvn_mt::compress_fast_dxt5_block);
}

extern "C" void mt_compress_dxt5_squish_fast(const char* inBuf, char* outBuf, int width, int height) {
    compress_dxt5_blocks(inBuf, outBuf, width, height, [](const unsigned char* source, unsigned char* block) {
        squish::Compress(source, block, squish::kDxt5 | squish::kColourClusterFit);
    });
}

extern "C" void mt_compress_dxt5_squish_slow(const char* inBuf, char* outBuf, int width, int height) {
    compress_dxt5_blocks(inBuf, outBuf, width, height, [](const unsigned char* source, unsigned char* block) {
        squish::Compress(source, block, squish::kDxt5 | squish::kColourIterativeClusterFit);
    });
}

extern "C" void mt_compress_dxt5_stb(const char* inBuf, char* outBuf, int width, int height) {
    compress_dxt5_blocks(inBuf, outBuf, width, height, [](const unsigned char* source, unsigned char* block) {
        stb_compress_dxt_block(block, source, 1, STB_DXT_NORMAL);
    });
}
