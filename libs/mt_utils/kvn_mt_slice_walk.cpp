/*
 * Checks a slice stream record by record from its first byte and collects the descriptors. Each
 * record must pass a payload test and a range test before the walk steps over its payload to the
 * next one. One bad record discards the whole list, so the caller never gets part of a stream.
 */
#include "kvn_mt_slice_walk.h"

#include <limits>

#include "kvn_mt_slice_descriptor_io.h"

namespace kvn_mt {
namespace {

bool payload_consistent(const t_slicedescriptor& d, std::int64_t position, std::int32_t in_len) {
    // This value has no positive counterpart in 32 bits, so it cannot be a negated byte count.
    if (d.compressed_len == std::numeric_limits<std::int32_t>::min()) {
        return false;
    }
    const std::int64_t payload = d.compressed_len < 0 ? -std::int64_t{d.compressed_len} : d.compressed_len;
    const bool stored = d.compressed_len < 0;
    return d.compressed_offset == position + 16 && payload <= LZF_SLICE && position + 16 + payload <= in_len &&
           (!stored || payload == d.uncompressed_len);
}

bool range_consistent(const t_slicedescriptor& d, std::size_t index, std::int32_t first_len, std::int32_t out_len) {
    // Computed in 64 bits, since index 2048 already gives 2147483648, one more than an int32
    // holds.
    const std::int64_t start = static_cast<std::int64_t>(index) * LZF_SLICE;
    return d.uncompressed_offset == start && d.uncompressed_len >= 0 && d.uncompressed_len <= first_len &&
           start + d.uncompressed_len <= out_len;
}

}  // namespace

std::vector<t_slicedescriptor> walk_slices(const char* in_data, std::int32_t in_len, std::int32_t out_len) {
    std::vector<t_slicedescriptor> slices;
    std::int64_t position = 0;
    for (;;) {
        // Also catches a stream that ends without its terminator.
        if (position + 16 > in_len) {
            return {};
        }
        const t_slicedescriptor d = read_descriptor(in_data + position);
        if (d.compressed_len == 0) {
            return slices;
        }
        // The first slice is measured against LZF_SLICE, later ones against the first.
        const std::int32_t first_len = slices.empty() ? LZF_SLICE : slices.front().uncompressed_len;
        if (!payload_consistent(d, position, in_len) || !range_consistent(d, slices.size(), first_len, out_len)) {
            return {};
        }
        slices.push_back(d);
        position += 16 + (d.compressed_len < 0 ? -std::int64_t{d.compressed_len} : d.compressed_len);
    }
}

}  // namespace kvn_mt
