// Slice stream writer and reader of the compression library: byte layouts,
// round trips at several thread counts, and broken streams.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <thread>

#include "kvn_mt_test_data.h"

namespace {

using namespace kvn_mt_test;

// Checks the stream that mt_compress writes and mt_decompress reads: the input is cut into slices
// of at most LZF_SLICE bytes, each stored as a 16-byte descriptor and its payload, with an
// all-zero descriptor at the end. Layout tests read descriptors back and compare their fields;
// rejection tests damage a sound stream or its lengths and expect 0. A negative compressed length
// marks a slice stored without compression. The thread pool size is shared by the whole library,
// so the fixture resets it after each test.
constexpr std::int32_t MiB = LZF_SLICE;

class slice_stream : public testing::Test {
protected:
    // Runs even when an assertion ends a test early, so a thread count left by a loop does not
    // reach the next test.
    void TearDown() override { mt_set_threadpool_size(4); }
};

// want lists uncompressed offset, uncompressed length, compressed offset and compressed length.
// Where a compressed size cannot be foretold, callers pass the descriptor's own value, which
// leaves that field unchecked.
bool descriptor_is(const t_slicedescriptor& d, std::array<std::int32_t, 4> want) {
    return d.uncompressed_offset == want[0] && d.uncompressed_len == want[1] && d.compressed_offset == want[2] &&
           d.compressed_len == want[3];
}

TEST_F(slice_stream, EmptyInputLayouts) {
    const std::vector<char> lz4 = compress({}, MT_COMP_LZ4);
    // 16 bytes of descriptor, 1 of payload and 16 of terminator.
    ASSERT_EQ(lz4.size(), 33u);
    EXPECT_TRUE(descriptor_is(descriptor_at(lz4, 0), {0, 0, 16, 1}));
    EXPECT_EQ(lz4[16], 0) << "LZ4's empty block is one zero token";
    EXPECT_TRUE(std::all_of(lz4.begin() + 17, lz4.end(), [](char c) { return c == 0; }));

    const std::vector<char> lzf = compress({}, MT_COMP_LZF);
    // One byte less than with LZ4, because liblzf gives no payload for empty input: two 16-byte
    // records and nothing between them.
    ASSERT_EQ(lzf.size(), 32u);
    EXPECT_TRUE(descriptor_is(descriptor_at(lzf, 0), {0, 0, 16, 0}));
    EXPECT_TRUE(std::all_of(lzf.begin() + 16, lzf.end(), [](char c) { return c == 0; }));
}

TEST_F(slice_stream, ExactlyOneSliceEndsWithAnEmptySecondSlice) {
    const std::vector<char> in = compressible(MiB);
    const std::vector<char> lz4 = compress(in, MT_COMP_LZ4);
    const t_slicedescriptor first = descriptor_at(lz4, 0);
    // ASSERT, because the position of the second descriptor is computed from this one.
    ASSERT_TRUE(descriptor_is(first, {0, MiB, 16, first.compressed_len}));
    const std::size_t second_at = 16 + static_cast<std::size_t>(first.compressed_len);
    // The compressed offset counts from the start of the stream and points just past the
    // descriptor, hence second_at + 16.
    EXPECT_TRUE(descriptor_is(descriptor_at(lz4, second_at), {MiB, 0, static_cast<std::int32_t>(second_at + 16), 1}));
    EXPECT_EQ(lz4.size(), second_at + 16 + 1 + 16);

    // liblzf writes nothing for the empty slice: its record is the end marker.
    const std::vector<char> lzf = compress(in, MT_COMP_LZF);
    const t_slicedescriptor lzf_first = descriptor_at(lzf, 0);
    EXPECT_TRUE(
        descriptor_is(descriptor_at(lzf, 16 + lzf_first.compressed_len), {MiB, 0, 32 + lzf_first.compressed_len, 0}));
    // 48 is three records of 16 bytes: the full slice's descriptor, the empty slice's and the
    // terminator.
    EXPECT_EQ(lzf.size(), 48u + static_cast<std::size_t>(lzf_first.compressed_len)) << "and the terminator";
}

TEST_F(slice_stream, SeveralSlicesFollowEachOther) {
    // Two and a half slices, so the loop meets two full ones and a shorter last one.
    const std::vector<char> in = compressible(2 * MiB + MiB / 2);
    const std::vector<char> stream = compress(in, MT_COMP_LZ4);
    std::size_t at = 0;
    for (std::int32_t i = 0; i < 3; ++i) {
        const t_slicedescriptor d = descriptor_at(stream, at);
        const std::int32_t len = i < 2 ? MiB : MiB / 2;
        EXPECT_TRUE(descriptor_is(d, {i * MiB, len, static_cast<std::int32_t>(at + 16), d.compressed_len})) << i;
        EXPECT_GT(d.compressed_len, 0);
        EXPECT_LT(d.compressed_len, len) << "compressible data shrinks";
        // The next descriptor follows the payload directly, with no padding, so the walk needs
        // only the compressed lengths.
        at += 16 + static_cast<std::size_t>(d.compressed_len);
    }
    EXPECT_TRUE(descriptor_is(descriptor_at(stream, at), {0, 0, 0, 0}));
    EXPECT_EQ(stream.size(), at + 16);
}

TEST_F(slice_stream, OtherCompressionKindsUseLzf) {
    const std::vector<char> in = compressible(MiB + 1000);
    // The writer treats kind 2, which is neither of the two named kinds, as LZF. The reader is
    // stricter and returns 0 for it, as RejectedArguments checks.
    EXPECT_EQ(compress(in, static_cast<t_mt_comp_type>(2)), compress(in, MT_COMP_LZF));
}

// Every input, incompressible or not, comes back unchanged at any thread
// count, and the stream does not depend on the thread count.
TEST_F(slice_stream, RoundTripsAtOneTwoAndEightThreads) {
    struct input {
        const char* name;
        std::vector<char> bytes;
    };
    // The sizes fall on both sides of the slice borders: far below one slice, exactly two, five
    // bytes short of three and 123 bytes past three.
    const std::vector<input> inputs = {
        {"one byte", incompressible(1)},
        {"small incompressible", incompressible(100)},
        {"compressible 3 MiB + 123", compressible(3 * MiB + 123)},
        {"incompressible 2 MiB", incompressible(2 * MiB)},
        {"incompressible 3 MiB - 5", incompressible(3 * MiB - 5)},
    };
    for (const t_mt_comp_type type : {MT_COMP_LZ4, MT_COMP_LZF}) {
        for (const input& in : inputs) {
            SCOPED_TRACE(testing::Message() << in.name << ", kind " << type);
            const auto len = static_cast<std::int32_t>(in.bytes.size());
            std::vector<char> reference;
            for (const int threads : {1, 2, 8}) {
                mt_set_threadpool_size(threads);
                const std::vector<char> stream = compress(in.bytes, type);
                EXPECT_LE(stream.size(), mt_compress_bound(len));
                // The first thread count supplies the reference. A stream has at least one
                // descriptor, so an empty reference can only mean the first pass.
                if (reference.empty()) {
                    reference = stream;
                }
                EXPECT_EQ(stream, reference) << threads << " threads";
                // The 64 extra bytes are a guard: the reader is told only len, so they must keep
                // their 'x'.
                std::vector<char> out(in.bytes.size() + 64, 'x');
                EXPECT_EQ(mt_decompress(stream.data(), static_cast<std::int32_t>(stream.size()), out.data(), len, type),
                          in.bytes.size())
                    << threads << " threads";
                EXPECT_TRUE(std::equal(in.bytes.begin(), in.bytes.end(), out.begin()));
                EXPECT_TRUE(std::all_of(out.begin() + len, out.end(), [](char c) { return c == 'x'; }));
            }
        }
    }
}

TEST_F(slice_stream, IncompressibleFullSlicesAreStoredWithinTheSliceBound) {
    const std::vector<char> in = incompressible(MiB + 10);
    const std::vector<char> stream = compress(in, MT_COMP_LZ4);
    // The length is the negated slice size, and the payload is the input itself, as the next check
    // shows.
    EXPECT_TRUE(descriptor_is(descriptor_at(stream, 0), {0, MiB, 16, -MiB}));
    EXPECT_TRUE(std::equal(in.begin(), in.begin() + MiB, stream.begin() + 16));
    // The short last slice still fits once compressed (it grows a little).
    const t_slicedescriptor last = descriptor_at(stream, 16 + MiB);
    // Its payload starts at 32 + MiB: two descriptors of 16 bytes and the stored first slice come
    // before it.
    EXPECT_TRUE(descriptor_is(last, {MiB, 10, 32 + MiB, last.compressed_len}));
    // Ten bytes are too few for LZ4 to find a match, so it writes one token and ten literals, 11
    // bytes, with a positive length although nothing was saved.
    EXPECT_GT(last.compressed_len, 10);
}

// A valid three-slice stream, broken in one way per case: each must be
// rejected with 0 and leave the output untouched.
TEST_F(slice_stream, InconsistentStreamsAreRejectedWithoutWriting) {
    const std::vector<char> in = compressible(2 * MiB + 4000);
    const auto len = static_cast<std::int32_t>(in.size());
    const std::vector<char> good = compress(in, MT_COMP_LZ4);
    const t_slicedescriptor first = descriptor_at(good, 0);
    // The second descriptor is needed as well, because some damage shows only against the slice
    // before it.
    const std::size_t second_at = 16 + static_cast<std::size_t>(first.compressed_len);
    const t_slicedescriptor second = descriptor_at(good, second_at);

    // apply may change the copied stream, the input length or the output length; the parameters a
    // case leaves unnamed keep their sound values.
    struct broken {
        const char* name;
        std::function<void(std::vector<char>&, std::int32_t& in_len, std::int32_t& out_len)> apply;
    };
    const std::vector<broken> cases = {
        {"first descriptor ends the stream",
         [&](auto& s, auto&, auto&) {
             // A compressed length of 0 marks the end, so this stream stops while its descriptor
             // still announces a full slice.
             put_descriptor(s, 0, {0, MiB, 16, 0});
         }},
        {"terminator cut off", [&](auto&, auto& n, auto&) { n -= 1; }},
        {"stream cut inside a payload", [&](auto&, auto& n, auto&) { n = static_cast<std::int32_t>(second_at) + 20; }},
        {"stream cut inside a descriptor",
         [&](auto&, auto& n, auto&) { n = static_cast<std::int32_t>(second_at) + 8; }},
        {"compressed length past the input",
         [&](auto& s, auto&, auto&) {
             // Adding the payload offset of 16 gives 2,147,483,648, one more than a 32-bit signed
             // integer holds, so a bounds check made with such a sum would overflow.
             put_descriptor(s, 0, {0, MiB, 16, 0x7ffffff0});
         }},
        {"negative compressed length past the input",
         [&](auto& s, auto&, auto&) {
             // The same magnitude, but reached by the path for stored slices.
             put_descriptor(s, 0, {0, MiB, 16, -0x7ffffff0});
         }},
        {"smallest compressed length",
         [&](auto& s, auto&, auto&) {
             // INT32_MIN has no positive counterpart in 32 bits, so it cannot simply be negated to
             // get the stored length.
             put_descriptor(s, 0, {0, MiB, 16, INT32_MIN});
         }},
        {"stored slice shorter than its range",
         [&](auto& s, auto&, auto&) {
             // A stored payload must be as long as its slice, but this input compresses to less
             // than MiB, so the two lengths disagree.
             put_descriptor(s, 0, {0, MiB, 16, -first.compressed_len});
         }},
        {"compressed offset elsewhere",
         [&](auto& s, auto&, auto&) {
             // The first payload can only start at 16; an offset of 0 points at the descriptor
             // itself.
             put_descriptor(s, 0, {0, MiB, 0, first.compressed_len});
         }},
        {"uncompressed offset out of order",
         [&](auto& s, auto&, auto&) {
             // The second slice claims offset 0 instead of MiB, so it would overwrite the first
             // slice's output.
             put_descriptor(s, second_at, {0, MiB, second.compressed_offset, second.compressed_len});
         }},
        {"uncompressed offset negative",
         [&](auto& s, auto&, auto&) {
             // Writing this slice would start before the output buffer.
             put_descriptor(s, 0, {-MiB, MiB, 16, first.compressed_len});
         }},
        {"slice longer than the first",
         [&](auto& s, auto&, auto&) {
             // The next slice still has MiB bytes, one more than the first now claims, and its
             // offset no longer follows on from it.
             put_descriptor(s, 0, {0, MiB - 1, 16, first.compressed_len});
         }},
        {"first slice longer than a slice",
         [&](auto& s, auto&, auto&) {
             // One byte over the largest slice the format allows.
             put_descriptor(s, 0, {0, MiB + 1, 16, first.compressed_len});
         }},
        {"slices past the output", [&](auto&, auto&, auto& out) { out = 2 * MiB + 3999; }},
        {"output of one byte", [&](auto&, auto&, auto& out) { out = 1; }},
    };
    for (const broken& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<char> stream = good;
        std::int32_t in_len = static_cast<std::int32_t>(stream.size());
        std::int32_t out_len = len;
        c.apply(stream, in_len, out_len);
        std::vector<char> out(in.size() + 16, 'x');
        EXPECT_EQ(mt_decompress(stream.data(), in_len, out.data(), out_len, MT_COMP_LZ4), 0u);
        // The whole buffer is checked, not just its tail. Damage in the second descriptor must
        // also leave the first slice unwritten, so the reader has to check the descriptors before
        // it decodes anything.
        EXPECT_TRUE(std::all_of(out.begin(), out.end(), [](char ch) { return ch == 'x'; }));
    }
}

TEST_F(slice_stream, RejectedArguments) {
    const std::vector<char> in = compressible(1000);
    const std::vector<char> stream = compress(in, MT_COMP_LZ4);
    const auto n = static_cast<std::int32_t>(stream.size());
    std::vector<char> out(1000);
    // From here on each call spoils one argument of an otherwise sound call, so a 0 can be traced
    // to that argument.
    EXPECT_EQ(mt_decompress(nullptr, n, out.data(), 1000, MT_COMP_LZ4), 0u);
    EXPECT_EQ(mt_decompress(stream.data(), n, nullptr, 1000, MT_COMP_LZ4), 0u);
    EXPECT_EQ(mt_decompress(stream.data(), 0, out.data(), 1000, MT_COMP_LZ4), 0u);
    EXPECT_EQ(mt_decompress(stream.data(), n, out.data(), 0, MT_COMP_LZ4), 0u);
    EXPECT_EQ(mt_decompress(stream.data(), -n, out.data(), 1000, MT_COMP_LZ4), 0u);
    EXPECT_EQ(mt_decompress(stream.data(), n, out.data(), 1000, static_cast<t_mt_comp_type>(2)), 0u);
    // The writer, too, reports a negative length with 0.
    EXPECT_EQ(mt_compress(in.data(), -1, out.data(), 1000, MT_COMP_LZ4), 0u);
}

// A corrupt payload with sound descriptors is reported with 0 and writes
// nothing outside out_len.
TEST_F(slice_stream, CorruptPayloadsAreRejected) {
    const std::vector<char> in = compressible(MiB + 5000);
    const auto len = static_cast<std::int32_t>(in.size());
    for (const t_mt_comp_type type : {MT_COMP_LZ4, MT_COMP_LZF}) {
        SCOPED_TRACE(type);
        std::vector<char> stream = compress(in, type);
        const t_slicedescriptor first = descriptor_at(stream, 0);
        // Overwrites every 97th byte of the first payload only. The descriptors stay sound, so the
        // stream passes the structural checks and the decompressor itself has to notice the
        // damage.
        for (std::int32_t i = 0; i < first.compressed_len; i += 97) {
            stream[16 + static_cast<std::size_t>(i)] = static_cast<char>(0xff);
        }
        std::vector<char> out(in.size() + 4096, 'x');
        EXPECT_EQ(mt_decompress(stream.data(), static_cast<std::int32_t>(stream.size()), out.data(), len, type), 0u);
        // Only the bytes past len are checked: unlike a bad descriptor, a bad payload may be
        // noticed after part of the output has been written.
        EXPECT_TRUE(std::all_of(out.begin() + len, out.end(), [](char ch) { return ch == 'x'; }));
    }
    // A stream read with the other compressor fails the same way.
    const std::vector<char> lz4 = compress(in, MT_COMP_LZ4);
    std::vector<char> out(in.size());
    // Both kinds use the same descriptors, so only the payload gives the mismatch away.
    EXPECT_EQ(mt_decompress(lz4.data(), static_cast<std::int32_t>(lz4.size()), out.data(), len, MT_COMP_LZF), 0u);
}

TEST_F(slice_stream, ConcurrentDecompressionsBothSucceed) {
    // Different contents and lengths, so data mixed up between the two calls would show. The full
    // slices of a are compressed and those of b are stored, so both paths run at the same time.
    const std::vector<char> a = compressible(3 * MiB, 7), b = incompressible(2 * MiB + 77, 8);
    const std::vector<char> sa = compress(a, MT_COMP_LZ4), sb = compress(b, MT_COMP_LZ4);
    // Repeated because a single round might run the two calls one after the other without overlap.
    for (int round = 0; round < 5; ++round) {
        std::vector<char> oa(a.size()), ob(b.size());
        std::size_t ra = 0, rb = 0;
        std::thread ta([&] {
            ra = mt_decompress(sa.data(), static_cast<std::int32_t>(sa.size()), oa.data(),
                               static_cast<std::int32_t>(oa.size()), MT_COMP_LZ4);
        });
        std::thread tb([&] {
            rb = mt_decompress(sb.data(), static_cast<std::int32_t>(sb.size()), ob.data(),
                               static_cast<std::int32_t>(ob.size()), MT_COMP_LZ4);
        });
        // Both joins must come before the results are read: they make the threads' writes visible
        // here, and the lambdas refer to locals of this round.
        ta.join();
        tb.join();
        EXPECT_EQ(ra, a.size());
        EXPECT_EQ(rb, b.size());
        EXPECT_EQ(oa, a);
        EXPECT_EQ(ob, b);
    }
}

}  // namespace
