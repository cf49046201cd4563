/*
 * Mixes the key into a running 32-bit state four bytes at a time, folds in the one to three bytes
 * left over, and ends with shifts and a multiplication that spread the last bits. Words are built
 * from single bytes, lowest first, so neither the host's byte order nor the key's alignment
 * changes the result.
 */
#include "foundation/math/kvn_murmur_hash2.h"

#include <stdexcept>

namespace {

constexpr std::uint32_t multiplier = 0x5bd1e995u;
constexpr int shift = 24;

std::uint32_t read_le32(const unsigned char* bytes) {
    return static_cast<std::uint32_t>(bytes[0]) | static_cast<std::uint32_t>(bytes[1]) << 8 |
           static_cast<std::uint32_t>(bytes[2]) << 16 | static_cast<std::uint32_t>(bytes[3]) << 24;
}

}  // namespace

std::uint32_t murmur_hash2(const void* key, std::int32_t length, std::uint32_t seed) {
    if (length < 0) {
        throw std::invalid_argument("murmur_hash2: negative length");
    }
    if (key == nullptr && length > 0) {
        throw std::invalid_argument("murmur_hash2: no bytes to hash");
    }
    const auto* bytes = static_cast<const unsigned char*>(key);
    std::uint32_t h = seed ^ static_cast<std::uint32_t>(length);
    std::int32_t remaining = length;
    while (remaining >= 4) {
        std::uint32_t k = read_le32(bytes);
        k *= multiplier;
        k ^= k >> shift;
        k *= multiplier;
        h *= multiplier;
        h ^= k;
        bytes += 4;
        remaining -= 4;
    }
    // The three checks fall through: with 3 bytes left all of them run, yet the tail is multiplied
    // in once.
    if (remaining >= 3) h ^= static_cast<std::uint32_t>(bytes[2]) << 16;
    if (remaining >= 2) h ^= static_cast<std::uint32_t>(bytes[1]) << 8;
    if (remaining >= 1) {
        h ^= bytes[0];
        h *= multiplier;
    }
    h ^= h >> 13;
    h *= multiplier;
    h ^= h >> 15;
    return h;
}
