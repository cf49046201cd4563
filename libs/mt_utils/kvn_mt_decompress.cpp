// mt_decompress: the slice stream reader.
#include <lz4.h>
#include <lzf.h>

#include <algorithm>
#include <atomic>
#include <cstring>

#include "kvn_mt_library_state.h"
#include "kvn_mt_slice_walk.h"
#include "kvn_mt_utils.h"

namespace {

// Restores one slice into `slot` (room for its uncompressed_len bytes) and
// answers the bytes restored, or -1 when the payload is corrupt.
std::int64_t restore_slice(const char* in_data, const t_slicedescriptor& d, char* slot, t_mt_comp_type comp_type) {
    const char* payload = in_data + d.compressed_offset;
    if (d.compressed_len < 0) {
        std::memcpy(slot, payload, static_cast<std::size_t>(d.uncompressed_len));
        return d.uncompressed_len;
    }
    if (comp_type == MT_COMP_LZ4) {
        return LZ4_decompress_safe(payload, slot, d.compressed_len, d.uncompressed_len);
    }
    const unsigned size = lzf_decompress(payload, static_cast<unsigned>(d.compressed_len), slot,
                                         static_cast<unsigned>(d.uncompressed_len));
    return size == 0 && d.uncompressed_len > 0 ? -1 : static_cast<std::int64_t>(size);
}

}  // namespace

extern "C" std::size_t mt_decompress(const char* in_data, std::int32_t in_len, char* out_data, std::int32_t out_len,
                                     t_mt_comp_type comp_type) {
    using namespace kvn_mt;
    if (in_data == nullptr || out_data == nullptr || in_len <= 0 || out_len <= 0 ||
        (comp_type != MT_COMP_LZF && comp_type != MT_COMP_LZ4)) {
        return 0;
    }
    buffer_locker lock;
    const std::vector<t_slicedescriptor> slices = walk_slices(in_data, in_len, out_len);
    if (slices.empty()) {
        return 0;
    }
    const int count = static_cast<int>(slices.size());
    const int threads = std::min(team_size(), count);
    std::atomic<std::int64_t> restored{0};
    std::atomic<bool> failed{false};

    // Each slice goes to whichever thread is free first and is restored in
    // its place in out_data: the walk keeps every slice inside out_len and
    // the slices' ranges apart, so the writes need no lock and no copy.
    workers.run(count, threads, [&](int k, int) {
        const t_slicedescriptor& d = slices[static_cast<std::size_t>(k)];
        const std::int64_t size = restore_slice(in_data, d, out_data + d.uncompressed_offset, comp_type);
        if (size != d.uncompressed_len) {
            failed.store(true, std::memory_order_relaxed);
            return;
        }
        restored.fetch_add(size, std::memory_order_relaxed);
    });
    return failed.load() ? 0 : static_cast<std::size_t>(restored.load());
}
