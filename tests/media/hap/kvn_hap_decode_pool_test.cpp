// Chunked HAP textures unpacked on the decode pool: all chunks of two
// decoding threads at once, and a worker count of 0 that fails chunked
// textures only.
#include <gtest/gtest.h>
#include <snappy-c.h>

#include <atomic>
#include <cstdint>
#include <stdexcept>
#include <thread>
#include <vector>

#include "media/hap/kvn_hap_decode_pool.h"
#include "media/hap/kvn_hap_frame.h"
#include "support/kvn_scratch_config.h"

namespace {

using happ_bytes = std::vector<std::uint8_t>;

// The header is the payload length in three little-endian bytes, then the type: 64 bytes of
// payload start with 40 00 00. Three zero length bytes announce the long header instead, so the
// payload must not be empty and must stay below 2^24 bytes.
happ_bytes happ_section(std::uint8_t type, const happ_bytes& payload) {
    const auto n = static_cast<std::uint32_t>(payload.size());
    happ_bytes out = {std::uint8_t(n), std::uint8_t(n >> 8), std::uint8_t(n >> 16), type};
    out.insert(out.end(), payload.begin(), payload.end());
    return out;
}

// A DXT1 texture of `chunks` uncompressed chunks of 64 bytes each.
happ_bytes happ_chunked_frame(unsigned int chunks, happ_bytes& whole) {
    // Compressor 0x0A marks a chunk stored as it is, one byte per chunk.
    happ_bytes compressors(chunks, 0x0A), sizes, data;
    for (unsigned int c = 0; c < chunks; ++c) {
        for (int s = 0; s < 32; s += 8) sizes.push_back(std::uint8_t(64u >> s));
        // Each chunk starts 31 higher than the one before, modulo 256, so up to 16 chunks all
        // start differently and a swapped or skipped one shows in the comparison.
        for (int i = 0; i < 64; ++i) data.push_back(std::uint8_t(c * 31 + i));
    }
    whole = data;
    happ_bytes tables = happ_section(0x02, compressors);
    const happ_bytes size_table = happ_section(0x03, sizes);
    tables.insert(tables.end(), size_table.begin(), size_table.end());
    happ_bytes payload = happ_section(0x01, tables);
    payload.insert(payload.end(), data.begin(), data.end());
    // In 0xCB the high half C means chunked and the low half B means DXT1.
    return happ_section(0xCB, payload);
}

// The size of `out` is passed as the capacity, so the caller sizes it first. The pool travels as
// the callback's opaque pointer.
unsigned int happ_decode(kvn_hap_decode_pool& pool, const happ_bytes& frame, happ_bytes& out) {
    std::size_t used = 0;
    unsigned int format = 0;
    return HapDecode(frame.data(), std::uint32_t(frame.size()), 0, &kvn_hap_decode_pool::hap_decode_chunks_in_pool,
                     &pool, out.data(), out.size(), &used, &format);
}

}  // namespace

TEST(HapDecodePool, TwoThreadsDecodingAtOnceGetAllTheirChunks) {
    kvn_hap_decode_pool pool([] { return 3; });
    happ_bytes whole8, whole16;
    const happ_bytes frame8 = happ_chunked_frame(8, whole8), frame16 = happ_chunked_frame(16, whole16);
    // Both threads count into this, hence the atomic.
    std::atomic<int> wrong{0};
    const auto run = [&](const happ_bytes& frame, const happ_bytes& whole) {
        for (int i = 0; i < 50; ++i) {
            // A fresh zeroed buffer each round keeps the blocks of an earlier round from passing
            // as decoded ones.
            happ_bytes out(whole.size());
            if (happ_decode(pool, frame, out) != hap_result_ok || out != whole) ++wrong;
        }
    };
    // std::thread copies its arguments; std::cref passes the originals, which outlive both joins.
    std::thread a(run, std::cref(frame8), std::cref(whole8)), b(run, std::cref(frame16), std::cref(whole16));
    a.join();
    b.join();
    EXPECT_EQ(wrong.load(), 0);
}

TEST(HapDecodePool, NoWorkersFailsChunkedTexturesOnly) {
    int asked = 0;
    kvn_hap_decode_pool pool([&asked] {
        ++asked;
        return 0;
    });
    happ_bytes whole;
    const happ_bytes chunked = happ_chunked_frame(4, whole);
    happ_bytes out(whole.size());
    EXPECT_THROW(
        {
            try {
                happ_decode(pool, chunked, out);
            } catch (const std::runtime_error& e) {
                // The text is checked here, and the rethrow lets the enclosing EXPECT_THROW see
                // the type as well.
                EXPECT_STREQ(e.what(), "ThreadPool: Number of threads in resize or alloc must be greater than zero");
                throw;
            }
        },
        std::runtime_error);
    // Creation is tried again by the next use.
    EXPECT_THROW(happ_decode(pool, chunked, out), std::runtime_error);
    // One question per failed decode: the 0 from the first is not remembered.
    EXPECT_EQ(asked, 2);
    happ_bytes one_whole;
    // A single chunk is unpacked without the callback, so the missing workers do not matter.
    const happ_bytes one = happ_chunked_frame(1, one_whole);
    happ_bytes one_out(one_whole.size());
    EXPECT_EQ(happ_decode(pool, one, one_out), hap_result_ok);
    EXPECT_EQ(one_out, one_whole);
    const happ_bytes plain = happ_section(0xAB, one_whole);
    EXPECT_EQ(happ_decode(pool, plain, one_out), hap_result_ok);
}

TEST(HapDecodePool, WorkerCountDefaultsToOneBelowTheProcessors) {
    const int processors = static_cast<int>(std::thread::hardware_concurrency());
    kvn_test::scratch_config config;
    // With 8 processors this expects 7. With 1, or when hardware_concurrency cannot tell and
    // returns 0, it expects 1.
    EXPECT_EQ(kvn_hap_decode_pool::configured_worker_count(*config), std::max(1, processors - 1));
}
