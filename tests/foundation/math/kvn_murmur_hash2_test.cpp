// MurmurHash2 (32-bit) against an independent transcription of the
// published algorithm and against the published verification value, and
// next_power_of_two.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include "foundation/math/kvn_murmur_hash2.h"
#include "foundation/math/kvn_next_power_of_two.h"

namespace {

// The published MurmurHash2, written out again in its original shape
// (word loads through memcpy on this little-endian machine, a switch that
// falls through over the tail).
std::uint32_t reference_murmur2(const void* key, int len, std::uint32_t seed) {
    const std::uint32_t m = 0x5bd1e995;
    const int r = 24;
    std::uint32_t h = seed ^ static_cast<std::uint32_t>(len);
    const auto* data = static_cast<const unsigned char*>(key);
    while (len >= 4) {
        std::uint32_t k;
        std::memcpy(&k, data, 4);
        k *= m;
        k ^= k >> r;
        k *= m;
        h *= m;
        h ^= k;
        data += 4;
        len -= 4;
    }
    switch (len) {
        case 3: h ^= static_cast<std::uint32_t>(data[2]) << 16; [[fallthrough]];
        case 2: h ^= static_cast<std::uint32_t>(data[1]) << 8; [[fallthrough]];
        case 1: h ^= data[0]; h *= m;
    }
    h ^= h >> 13;
    h *= m;
    h ^= h >> 15;
    return h;
}

// The hash library's published verification: hash the keys {}, {0},
// {0, 1}, ... {0 .. 254} with seed 256 - length, store the 256 hashes
// little-endian one after another and hash that block with seed 0.
template <class Hash>
std::uint32_t verification_value(Hash hash) {
    unsigned char key[256];
    unsigned char hashes[256 * 4];
    for (int i = 0; i < 256; ++i) {
        key[i] = static_cast<unsigned char>(i);
        const std::uint32_t h = hash(key, i, static_cast<std::uint32_t>(256 - i));
        for (int b = 0; b < 4; ++b) hashes[i * 4 + b] = static_cast<unsigned char>(h >> (8 * b));
    }
    return hash(hashes, 256 * 4, 0);
}

}  // namespace

TEST(MurmurHash2, PublishedVerificationValue) {
    const auto under_test = [](const void* k, int n, std::uint32_t s) { return murmur_hash2(k, n, s); };
    EXPECT_EQ(verification_value(under_test), 0x27864C1Eu);
    EXPECT_EQ(verification_value(reference_murmur2), 0x27864C1Eu);  // the reference itself is right
}

TEST(MurmurHash2, MatchesReferenceForEveryTailLengthAndAlignment) {
    std::vector<unsigned char> bytes(80);
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<unsigned char>(i * 37 + 200);
    for (int offset = 0; offset < 4; ++offset) {  // unaligned starts
        for (int len = 0; len <= 64; ++len) {
            const unsigned char* key = bytes.data() + offset;
            EXPECT_EQ(murmur_hash2(key, len), reference_murmur2(key, len, 0))
                << "offset " << offset << " length " << len;
            EXPECT_EQ(murmur_hash2(key, len, 0x9747b28c), reference_murmur2(key, len, 0x9747b28c))
                << "offset " << offset << " length " << len;
        }
    }
    for (const std::string text : {"", "a", "ab", "abc", "abcd", "shaders/general/general_object_select.vert",
                                   "The quick brown fox jumps over the lazy dog"}) {
        EXPECT_EQ(murmur_hash2(text.data(), static_cast<int>(text.size())),
                  reference_murmur2(text.data(), static_cast<int>(text.size()), 0))
            << text;
    }
}

TEST(MurmurHash2, EmptyInputAndBadArguments) {
    EXPECT_EQ(murmur_hash2("", 0), 0u);
    EXPECT_EQ(murmur_hash2(nullptr, 0), 0u);
    EXPECT_THROW(murmur_hash2("abc", -1), std::invalid_argument);
    EXPECT_THROW(murmur_hash2(nullptr, 4), std::invalid_argument);
    // Only the given length is hashed.
    EXPECT_EQ(murmur_hash2("abcdef", 3), murmur_hash2("abc", 3));
    EXPECT_NE(murmur_hash2("abc", 3), murmur_hash2("abd", 3));
}

TEST(NextPowerOfTwo, SmallestPowerNotBelowAndWrapAbove2To31) {
    const std::pair<std::uint32_t, std::uint32_t> rows[] = {
        {0, 0},           {1, 1},           {2, 2},
        {3, 4},           {5, 8},           {4095, 4096},
        {4096, 4096},     {4097, 8192},     {2147483648u, 2147483648u},
        {2147483649u, 0}, {0xFFFFFFFFu, 0},
    };
    for (const auto& [v, expected] : rows) EXPECT_EQ(next_power_of_two(v), expected) << v;
}
