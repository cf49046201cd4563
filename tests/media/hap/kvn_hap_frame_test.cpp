// The HAP frame reader on frames built by hand: section lookup, texture
// formats, the three ways a texture is stored, and frames whose sections or
// chunks point outside the packet or the output.
#include <gtest/gtest.h>
#include <snappy-c.h>

#include <cstdint>
#include <vector>

#include "media/hap/kvn_hap_frame.h"

namespace {

using hapf_bytes = std::vector<std::uint8_t>;

// The short header is three little-endian length bytes and the type. The long one has three zero
// bytes, the type and a four-byte length. For 4096 bytes of type 0xAB that is 00 10 00 AB against
// 00 00 00 AB 00 10 00 00.
hapf_bytes hapf_section(std::uint8_t type, const hapf_bytes& payload, bool long_form = false) {
    hapf_bytes out;
    const auto n = static_cast<std::uint32_t>(payload.size());
    if (long_form || n == 0) {  // a length of 0 only fits the long header
        out = {0, 0, 0, type, std::uint8_t(n), std::uint8_t(n >> 8), std::uint8_t(n >> 16), std::uint8_t(n >> 24)};
    } else {
        out = {std::uint8_t(n), std::uint8_t(n >> 8), std::uint8_t(n >> 16), type};
    }
    out.insert(out.end(), payload.begin(), payload.end());
    return out;
}

hapf_bytes hapf_concat(std::initializer_list<hapf_bytes> parts) {
    hapf_bytes out;
    for (const hapf_bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

// Lays the values out as the size and offset tables store them, lowest byte first: 16 becomes 10
// 00 00 00.
hapf_bytes hapf_u32s(std::initializer_list<std::uint32_t> values) {
    hapf_bytes out;
    for (std::uint32_t v : values)
        for (int s = 0; s < 32; s += 8) out.push_back(std::uint8_t(v >> s));
    return out;
}

// Steps of 7 alone would repeat every 256 bytes. The shifted term adds 1 per 32 bytes, so byte 256
// is 8 above byte 0 and data copied from the wrong place is noticed.
hapf_bytes hapf_pattern(std::size_t n, std::uint8_t seed) {
    hapf_bytes out(n);
    for (std::size_t i = 0; i < n; ++i) out[i] = std::uint8_t(seed + i * 7 + (i >> 5));
    return out;
}

hapf_bytes hapf_snappy(const hapf_bytes& raw) {
    // Goes in as the room available and comes back as the length written, to which the buffer is
    // then cut.
    std::size_t n = snappy_max_compressed_length(raw.size());
    hapf_bytes out(n);
    EXPECT_EQ(
        snappy_compress(reinterpret_cast<const char*>(raw.data()), raw.size(), reinterpret_cast<char*>(out.data()), &n),
        SNAPPY_OK);
    out.resize(n);
    return out;
}

// Both are set by the callback below and outlive a single decode, so a test sets the call counter
// to 0 before the decode it looks at.
int hapf_callback_calls = 0;
unsigned int hapf_callback_count = 0;

void hapf_counting_callback(hap_chunk_function function, void* chunks, unsigned int count, void*) {
    ++hapf_callback_calls;
    hapf_callback_count = count;
    // Testing before decrementing keeps the unsigned index from wrapping: a count of 4 gives 3, 2,
    // 1, 0 and a count of 0 gives nothing.
    for (unsigned int i = count; i-- > 0;) function(chunks, i);  // any order is allowed
}

// The format starts at 99, so a 0 found there after a decode was written by the reader and is not
// a leftover.
struct hapf_decoded {
    unsigned int result = 99;
    std::size_t used = 0;
    unsigned int format = 99;
    hapf_bytes data;
};

// Decodes one texture while telling the reader only about `capacity` bytes. Every test that goes
// through here therefore also checks for writes past the end, including those that expect an
// error.
hapf_decoded hapf_decode(const hapf_bytes& frame, unsigned int index, std::size_t capacity) {
    hapf_decoded d;
    d.data.assign(capacity + 16, 0xEE);  // a guard after the capacity must stay untouched
    d.result = HapDecode(frame.data(), static_cast<std::uint32_t>(frame.size()), index, &hapf_counting_callback,
                         nullptr, d.data.data(), capacity, &d.used, &d.format);
    for (std::size_t i = capacity; i < d.data.size(); ++i) EXPECT_EQ(d.data[i], 0xEE) << "written past the capacity";
    // Drops the guard so that the data compares directly with the expected blocks. Bytes the
    // reader did not fill still hold 0xEE.
    d.data.resize(capacity);
    return d;
}

// A chunked texture (compressor 0xC) of `type`'s format holding `chunks`.
hapf_bytes hapf_chunked(std::uint8_t format_bits, const std::vector<hapf_bytes>& chunks,
                        const std::vector<std::uint8_t>& compressors, bool with_offsets) {
    hapf_bytes sizes, offsets, data;
    // Running start of each chunk, counted from the end of the tables: sizes 100, 37 and 200 give
    // offsets 0, 100 and 137.
    std::uint32_t at = 0;
    for (const hapf_bytes& c : chunks) {
        sizes = hapf_concat({sizes, hapf_u32s({std::uint32_t(c.size())})});
        offsets = hapf_concat({offsets, hapf_u32s({at})});
        at += std::uint32_t(c.size());
        data = hapf_concat({data, c});
    }
    hapf_bytes tables = hapf_concat({hapf_section(0x02, compressors), hapf_section(0x03, sizes)});
    // Without this table the chunks lie back to back and the reader has to add up the sizes
    // itself.
    if (with_offsets) tables = hapf_concat({tables, hapf_section(0x04, offsets)});
    // Format bits 0xE give type 0xCE. The tables sit in a container of type 0x01, and the chunk
    // data follows it directly.
    return hapf_section(std::uint8_t(0xC0 | format_bits), hapf_concat({hapf_section(0x01, tables), data}));
}

}  // namespace

// Even the short header needs four bytes, so nothing can be read from this frame, not even a type.
TEST(HapFrame, AFrameOfThreeBytesIsBadForEveryOperation) {
    const hapf_bytes frame = {1, 0, 0};
    int count = 0;
    unsigned int format = 0;
    EXPECT_EQ(HapGetFrameTextureCount(frame.data(), 3, &count), hap_result_bad_frame);
    EXPECT_EQ(hap_get_frame_texture_format(frame.data(), 3, 0, &format), hap_result_bad_frame);
    EXPECT_EQ(hapf_decode(frame, 0, 16).result, hap_result_bad_frame);
}

TEST(HapFrame, PlainTextureCopiesWhenItFitsAndIndexOneIsBadArguments) {
    const hapf_bytes blocks = hapf_pattern(4096, 3);
    // Type 0xAB is a texture stored as it is (A) in DXT1 (B).
    const hapf_bytes frame = hapf_section(0xAB, blocks);
    int count = 0;
    ASSERT_EQ(HapGetFrameTextureCount(frame.data(), std::uint32_t(frame.size()), &count), hap_result_ok);
    EXPECT_EQ(count, 1);
    // One byte too few is refused outright; the next decode has exactly enough room.
    EXPECT_EQ(hapf_decode(frame, 0, 4095).result, hap_result_buffer_too_small);
    const hapf_decoded d = hapf_decode(frame, 0, 4096);
    EXPECT_EQ(d.result, hap_result_ok);
    EXPECT_EQ(d.used, 4096u);
    EXPECT_EQ(d.format, hap_format_rgb_dxt1);
    EXPECT_EQ(d.data, blocks);
    // The frame itself is fine, so asking for a texture it does not hold is the caller's error and
    // not a bad frame.
    EXPECT_EQ(hapf_decode(frame, 1, 4096).result, hap_result_bad_arguments);
    EXPECT_EQ(hapf_decode(frame, 2, 4096).result, hap_result_bad_arguments);
    // The long header form reads the same.
    EXPECT_EQ(hapf_decode(hapf_section(0xAB, blocks, true), 0, 4096).data, blocks);
}

TEST(HapFrame, TwoTextureFrameGivesColourThenAlpha) {
    const hapf_bytes colour = hapf_pattern(64, 1), alpha = hapf_pattern(32, 9);
    // The outer type 0x0D holds complete sections, each with its own header and compressor: the
    // colour is stored as it is, the alpha is packed with snappy. The index follows their order in
    // the frame.
    const hapf_bytes frame =
        hapf_section(0x0D, hapf_concat({hapf_section(0xAF, colour), hapf_section(0xB1, hapf_snappy(alpha))}));
    int count = 0;
    ASSERT_EQ(HapGetFrameTextureCount(frame.data(), std::uint32_t(frame.size()), &count), hap_result_ok);
    EXPECT_EQ(count, 2);
    unsigned int format = 0;
    EXPECT_EQ(hap_get_frame_texture_format(frame.data(), std::uint32_t(frame.size()), 0, &format), hap_result_ok);
    EXPECT_EQ(format, hap_format_ycocg_dxt5);
    EXPECT_EQ(hap_get_frame_texture_format(frame.data(), std::uint32_t(frame.size()), 1, &format), hap_result_ok);
    EXPECT_EQ(format, hap_format_a_rgtc1);
    const hapf_decoded d = hapf_decode(frame, 1, 32);
    EXPECT_EQ(d.result, hap_result_ok);
    EXPECT_EQ(d.data, alpha);
    // One inner texture only: index 1 does not exist.
    const hapf_bytes single = hapf_section(0x0D, hapf_section(0xAF, colour));
    EXPECT_EQ(hapf_decode(single, 1, 64).result, hap_result_bad_arguments);
}

TEST(HapFrame, FormatsAndCompressorsOfTheTypeByte) {
    struct row {
        std::uint8_t type;
        unsigned int result;
        unsigned int format;
    };
    const hapf_bytes blocks = hapf_pattern(64, 5);
    // The low half of the type picks the format and the high half the compressor. 0xA7 has an
    // unknown format, which is reported as 0. 0xDB has a known format with an unknown compressor,
    // so the format is still reported although the decode fails.
    for (const row r : {row{0xAB, hap_result_ok, hap_format_rgb_dxt1}, row{0xAE, hap_result_ok, hap_format_rgba_dxt5},
                        row{0xAF, hap_result_ok, hap_format_ycocg_dxt5}, row{0xA1, hap_result_ok, hap_format_a_rgtc1},
                        row{0xAC, hap_result_ok, hap_format_rgba_bptc}, row{0xA7, hap_result_bad_frame, 0},
                        row{0xDB, hap_result_bad_frame, hap_format_rgb_dxt1}}) {
        const hapf_decoded d = hapf_decode(hapf_section(r.type, blocks), 0, 64);
        EXPECT_EQ(d.result, r.result) << int(r.type);
        EXPECT_EQ(d.format, r.format) << int(r.type);
    }
    const hapf_decoded s = hapf_decode(hapf_section(0xBE, hapf_snappy(blocks)), 0, 64);
    EXPECT_EQ(s.result, hap_result_ok);
    EXPECT_EQ(s.data, blocks);
    // The room is compared with the unpacked length of 64, whatever the packed size is.
    EXPECT_EQ(hapf_decode(hapf_section(0xBE, hapf_snappy(blocks)), 0, 63).result, hap_result_buffer_too_small);
}

TEST(HapFrame, ChunkedTexturesUseTheCallbackOnlyForSeveralChunks) {
    // The odd lengths add up to 100 + 37 + 200 + 1 = 338, so no chunk after the first starts on a
    // round offset.
    const std::vector<hapf_bytes> raw = {hapf_pattern(100, 1), hapf_pattern(37, 2), hapf_pattern(200, 3),
                                         hapf_pattern(1, 4)};
    hapf_bytes whole;
    for (const hapf_bytes& r : raw) whole = hapf_concat({whole, r});
    // Packed and plain chunks alternate, matching compressors 0x0B and 0x0A below, so each chunk
    // must be handled by its own entry in the table.
    const std::vector<hapf_bytes> stored = {hapf_snappy(raw[0]), raw[1], hapf_snappy(raw[2]), raw[3]};
    for (bool with_offsets : {false, true}) {
        hapf_callback_calls = 0;
        // The callback runs the chunks from last to first, so the result is right only if each
        // chunk's place in the output is settled before any is unpacked.
        const hapf_decoded d = hapf_decode(hapf_chunked(0xE, stored, {0x0B, 0x0A, 0x0B, 0x0A}, with_offsets), 0, 338);
        EXPECT_EQ(d.result, hap_result_ok);
        EXPECT_EQ(d.used, 338u);
        EXPECT_EQ(d.data, whole);
        EXPECT_EQ(hapf_callback_calls, 1);
        EXPECT_EQ(hapf_callback_count, 4u);
        // With 337 bytes only the last chunk, one byte long, lacks room, and that is enough to
        // refuse the texture.
        EXPECT_EQ(hapf_decode(hapf_chunked(0xE, stored, {0x0B, 0x0A, 0x0B, 0x0A}, with_offsets), 0, 337).result,
                  hap_result_buffer_too_small);
    }
    hapf_callback_calls = 0;
    // One chunk is unpacked directly, which is why the counter stays at 0.
    const hapf_decoded one = hapf_decode(hapf_chunked(0xB, {hapf_snappy(raw[0])}, {0x0B}, false), 0, 100);
    EXPECT_EQ(one.result, hap_result_ok);
    EXPECT_EQ(one.data, raw[0]);
    EXPECT_EQ(hapf_callback_calls, 0);
    // No chunks at all: nothing to unpack.
    const hapf_decoded none = hapf_decode(hapf_chunked(0xB, {}, {}, false), 0, 8);
    // Both tables are empty, so their sections use the long header with length 0. That counts as a
    // valid texture of no bytes.
    EXPECT_EQ(none.result, hap_result_ok);
    EXPECT_EQ(none.used, 0u);
}

TEST(HapFrame, InconsistentOrOutOfRangeFramesAreBad) {
    const hapf_bytes a = hapf_pattern(16, 1), b = hapf_pattern(16, 2);
    // Wraps hand-made tables and data in correct outer headers, so a row is wrong only in the
    // tables or chunk data it passes.
    const auto chunked = [](const hapf_bytes& tables, const hapf_bytes& data) {
        return hapf_section(0xCB, hapf_concat({hapf_section(0x01, tables), data}));
    };
    // Two chunks of 16 bytes, 32 in all, which the tables below describe or contradict.
    const hapf_bytes data = hapf_concat({a, b});
    const hapf_bytes comps = hapf_section(0x02, {0x0A, 0x0A});
    struct row {
        const char* what;
        hapf_bytes frame;
        unsigned int result;
    };
    // Its row states its true size of 6, so the tables agree with the data and only the unpacking
    // can fail.
    const hapf_bytes snappy_bad = {0x08, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    // In the chunk rows, sizes 16 and 17 need 33 bytes where 32 exist. Offset 0xFFFFFFF0 plus size
    // 16 is 0 in 32 bits, so a range check in that width would let it through. In the header rows,
    // a top length of 0x20 claims 32 bytes where 4 follow, a long header has 6 of its 8 bytes, and
    // an inner length of 0x40 claims 64 bytes where 4 follow.
    const std::vector<row> rows = {
        {"offset table count differs",
         chunked(
             hapf_concat({comps, hapf_section(0x03, hapf_u32s({16, 16})), hapf_section(0x04, hapf_u32s({0, 16, 32}))}),
             data),
         hap_result_bad_frame},
        {"size table count differs", chunked(hapf_concat({comps, hapf_section(0x03, hapf_u32s({32}))}), data),
         hap_result_bad_frame},
        {"no size table", chunked(comps, data), hap_result_bad_frame},
        {"no instructions container", hapf_section(0xCB, hapf_concat({hapf_section(0x02, {0x0A}), a})),
         hap_result_bad_frame},
        {"chunk runs past the section", chunked(hapf_concat({comps, hapf_section(0x03, hapf_u32s({16, 17}))}), data),
         hap_result_bad_frame},
        {"offset past the section",
         chunked(hapf_concat(
                     {comps, hapf_section(0x03, hapf_u32s({16, 16})), hapf_section(0x04, hapf_u32s({0, 0xFFFFFFF0}))}),
                 data),
         hap_result_bad_frame},
        {"unknown chunk compressor",
         chunked(hapf_concat({hapf_section(0x02, {0x0A, 0x07}), hapf_section(0x03, hapf_u32s({16, 16}))}), data),
         hap_result_bad_frame},
        {"broken snappy chunk",
         chunked(hapf_concat({hapf_section(0x02, {0x0A, 0x0B}), hapf_section(0x03, hapf_u32s({16, 6}))}),
                 hapf_concat({a, snappy_bad})),
         hap_result_bad_frame},
        {"top length past the frame", hapf_bytes{0x20, 0, 0, 0xAB, 1, 2, 3, 4}, hap_result_bad_frame},
        {"long header cut short", hapf_bytes{0, 0, 0, 0xAB, 1, 2}, hap_result_bad_frame},
        {"inner length past the outer", hapf_section(0x0D, hapf_bytes{0x40, 0, 0, 0xAB, 1, 2, 3, 4}),
         hap_result_bad_frame},
        {"inner header cut short", hapf_section(0x0D, hapf_bytes{0x40, 0}), hap_result_bad_frame},
    };
    // No row describes more than 33 bytes of output, so a capacity of 64 leaves the frame itself
    // as the only reason to fail.
    for (const row& r : rows) EXPECT_EQ(hapf_decode(r.frame, 0, 64).result, r.result) << r.what;
    int count = 0;
    // The first inner texture is whole, and the second claims 64 bytes but ends after its header.
    // Counting checks every inner section and does not answer 1 for the part that is readable.
    const hapf_bytes broken_inner =
        hapf_section(0x0D, hapf_concat({hapf_section(0xAB, a), hapf_bytes{0x40, 0, 0, 0xAB}}));
    EXPECT_EQ(HapGetFrameTextureCount(broken_inner.data(), std::uint32_t(broken_inner.size()), &count),
              hap_result_bad_frame);
}

TEST(HapFrame, NullArgumentsAreRefused) {
    const hapf_bytes frame = hapf_section(0xAB, hapf_pattern(8, 1));
    hapf_bytes out(8);
    unsigned int format = 0;
    std::size_t used = 0;
    const auto n = std::uint32_t(frame.size());
    EXPECT_EQ(HapDecode(nullptr, n, 0, &hapf_counting_callback, nullptr, out.data(), 8, &used, &format),
              hap_result_bad_arguments);
    // The callback is required even for a plain texture, which would not call it.
    EXPECT_EQ(HapDecode(frame.data(), n, 0, nullptr, nullptr, out.data(), 8, &used, &format), hap_result_bad_arguments);
    EXPECT_EQ(HapDecode(frame.data(), n, 0, &hapf_counting_callback, nullptr, nullptr, 8, &used, &format),
              hap_result_bad_arguments);
    EXPECT_EQ(HapDecode(frame.data(), n, 0, &hapf_counting_callback, nullptr, out.data(), 8, &used, nullptr),
              hap_result_bad_arguments);
    // The used size is the one output that may be left out; the decode still succeeds.
    EXPECT_EQ(HapDecode(frame.data(), n, 0, &hapf_counting_callback, nullptr, out.data(), 8, nullptr, &format),
              hap_result_ok);
    EXPECT_EQ(hap_get_frame_texture_format(frame.data(), n, 0, nullptr), hap_result_bad_arguments);
    EXPECT_EQ(HapGetFrameTextureCount(frame.data(), n, nullptr), hap_result_bad_arguments);
}
