/*
 * Joins slices that finish in any order into one gapless stream. A delivered slice is parked under
 * the mutex, places are given out for the unbroken row of ready slices, and the copying follows
 * after the lock is released. A slice that comes early is thus written by the thread that closes
 * the gap before it.
 */
#include "kvn_mt_stream_appender.h"

#include <cstring>
#include <utility>

#include "kvn_mt_slice_descriptor_io.h"

namespace kvn_mt {

stream_appender::stream_appender(char* out, int slice_count)
    : out_(out), slices_(static_cast<std::size_t>(slice_count)) {}

void stream_appender::deliver(int index, std::int32_t uncompressed_len, compressed_slice slice) {
    struct placement {
        int index;
        std::size_t at;
    };
    std::vector<placement> placed;
    {
        const std::lock_guard lock(mutex_);
        pending& p = slices_[static_cast<std::size_t>(index)];
        p.slice = std::move(slice);
        p.uncompressed_len = uncompressed_len;
        p.ready = true;
        // If slices 1 and 2 wait when slice 0 arrives, with sizes 100, 50 and 30, this thread
        // places them at 0, 116 and 182.
        while (next_ < static_cast<int>(slices_.size()) && slices_[static_cast<std::size_t>(next_)].ready) {
            placed.push_back({next_, running_});
            running_ += 16 + static_cast<std::size_t>(slices_[static_cast<std::size_t>(next_)].slice.size);
            ++next_;
        }
    }
    // Placed slices belong to this thread alone now.
    for (const placement& p : placed) {
        write(p.index, p.at);
    }
}

// Counts placed bytes, which another thread may still be copying until its deliver returns.
std::size_t stream_appender::size() {
    const std::lock_guard lock(mutex_);
    return running_;
}

void stream_appender::write(int index, std::size_t at) {
    pending& p = slices_[static_cast<std::size_t>(index)];
    const compressed_slice& s = p.slice;
    const t_slicedescriptor d{index * LZF_SLICE, p.uncompressed_len, static_cast<std::int32_t>(at + 16),
                              s.stored ? -s.size : s.size};
    write_descriptor(out_ + at, d);
    if (s.size > 0) {
        std::memcpy(out_ + at + 16, s.bytes, static_cast<std::size_t>(s.size));
    }
    // Frees the working buffer now instead of keeping it until the stream is complete.
    p.slice = compressed_slice{};
}

}  // namespace kvn_mt
