// Inputs shared by the compression library's tests.
#pragma once

#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "kvn_mt_utils.h"

namespace kvn_mt_test {

// Uniformly random bytes: no compressor can shrink them.
inline std::vector<char> incompressible(std::size_t n, unsigned seed = 1) {
    // The standard fixes what mt19937 yields for a given seed, so the same n and seed give the
    // same bytes on every run.
    std::mt19937 rng(seed);
    std::vector<char> v(n);
    for (auto& c : v) c = static_cast<char>(rng());
    return v;
}

// Random bytes from a four-letter alphabet with runs: compresses well.
inline std::vector<char> compressible(std::size_t n, unsigned seed = 2) {
    std::mt19937 rng(seed);
    std::vector<char> v(n);
    for (std::size_t i = 0; i < n;) {
        const char c = "ACGT"[rng() % 4];
        // Runs are 1 to 8 bytes long; the check on i cuts the last one off so that exactly n bytes
        // are written.
        for (std::size_t run = 1 + rng() % 8; run > 0 && i < n; --run) v[i++] = c;
    }
    return v;
}

inline std::vector<char> compress(const std::vector<char>& in, t_mt_comp_type type) {
    const auto len = static_cast<std::int32_t>(in.size());
    std::vector<char> out(mt_compress_bound(len));
    // The buffer starts at the size mt_compress_bound gives and is then cut to the byte count
    // mt_compress returns.
    out.resize(mt_compress(in.data(), len, out.data(), static_cast<std::int32_t>(out.size()), type));
    return out;
}

inline t_slicedescriptor descriptor_at(const std::vector<char>& stream, std::size_t offset) {
    // Copied bytewise, as the offset need not be aligned for the struct; offset + sizeof d must
    // lie within the stream.
    t_slicedescriptor d;
    std::memcpy(&d, stream.data() + offset, sizeof d);
    return d;
}

inline void put_descriptor(std::vector<char>& stream, std::size_t offset, const t_slicedescriptor& d) {
    std::memcpy(stream.data() + offset, &d, sizeof d);
}

}  // namespace kvn_mt_test
