// Compression of one slice of a slice stream into its stored form.
#pragma once

#include <cstdint>
#include <memory>

#include "kvn_mt_utils.h"

namespace kvn_mt {

// A slice as it goes into the stream: `bytes` points at `size` bytes to
// append; `stored` says they are the input itself (did not compress into
// LZF_SLICE bytes), written with a negated compressed_len.
struct compressed_slice {
    std::unique_ptr<char[]> buffer;
    const char* bytes = nullptr;
    std::int32_t size = 0;
    bool stored = false;
};

// Compresses `len` bytes (at most LZF_SLICE) with LZ4 or liblzf. The
// working buffer is sized for the compressor's worst case; a slice whose
// compressed form exceeds LZF_SLICE bytes, or that cannot get a working
// buffer, is stored as it is.
compressed_slice compress_slice(const char* data, std::int32_t len, t_mt_comp_type comp_type);

}  // namespace kvn_mt
