// The 32-bit MurmurHash2, bit for bit as published. The program always
// hashes with seed 0: shader program cache keys and file identities.
#pragma once
#include <cstdint>

// Hashes length bytes at key. Throws std::invalid_argument for a negative
// length or a null key with a positive length.
std::uint32_t murmur_hash2(const void* key, std::int32_t length, std::uint32_t seed = 0);
