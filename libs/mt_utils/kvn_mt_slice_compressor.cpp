#include "kvn_mt_slice_compressor.h"

#include <lz4.h>
#include <lzf.h>

#include <new>

namespace kvn_mt {
namespace {

// liblzf's worst case for incompressible input.
std::int32_t lzf_bound(std::int32_t len) { return len + len / 16 + 64; }

compressed_slice stored_slice(const char* data, std::int32_t len) {
    compressed_slice s;
    s.bytes = data;
    s.size = len;
    s.stored = true;
    return s;
}

}  // namespace

compressed_slice compress_slice(const char* data, std::int32_t len, t_mt_comp_type comp_type) {
    const bool lz4 = comp_type == MT_COMP_LZ4;
    const std::int32_t bound = lz4 ? LZ4_compressBound(len) : lzf_bound(len);
    compressed_slice s;
    s.buffer.reset(new (std::nothrow) char[static_cast<std::size_t>(bound)]);
    if (!s.buffer) {
        return stored_slice(data, len);
    }
    int size = 0;
    if (lz4) {
        size = LZ4_compress_default(data, s.buffer.get(), len, bound);
    } else {
        size = static_cast<int>(
            lzf_compress(data, static_cast<unsigned>(len), s.buffer.get(), static_cast<unsigned>(bound)));
    }
    // liblzf writes nothing for an empty slice: that record then reads as
    // the end of the stream, which loses nothing.
    const bool failed = size <= 0 && len > 0;
    if (failed || size > LZF_SLICE) {
        return stored_slice(data, len);
    }
    s.bytes = s.buffer.get();
    s.size = size;
    return s;
}

}  // namespace kvn_mt
