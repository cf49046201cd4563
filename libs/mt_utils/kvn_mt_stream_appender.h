// Writes the compressed slices of a slice stream in index order while they
// are finished in any order: a slice gets its place in the stream as soon as
// every slice before it has one, and the thread that places it copies it
// there, outside the lock. No thread ever waits for another one's slice, and
// the stream is byte for byte what a sequential run writes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <vector>

#include "kvn_mt_slice_compressor.h"

namespace kvn_mt {

class stream_appender {
public:
    // The stream at `out` (mt_compress_bound bytes) of `slice_count` slices.
    stream_appender(char* out, int slice_count);

    // Hands over slice `index`, compressed from `uncompressed_len` bytes at
    // index * LZF_SLICE, and writes it together with every waiting slice that
    // it lets through. Each index is delivered once, from any thread.
    void deliver(int index, std::int32_t uncompressed_len, compressed_slice slice);

    // Bytes written so far; once every slice is delivered, where the
    // terminator goes.
    std::size_t size();

private:
    struct pending {
        compressed_slice slice;
        std::int32_t uncompressed_len = 0;
        bool ready = false;
    };

    void write(int index, std::size_t at);

    char* out_;
    std::mutex mutex_;
    std::vector<pending> slices_;  // an entry is only touched under mutex_ until it is placed
    int next_ = 0;                 // first slice without a place; guarded by mutex_
    std::size_t running_ = 0;      // guarded by mutex_
};

}  // namespace kvn_mt
