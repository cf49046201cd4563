/*
 * Hands out addresses into a byte vector it owns, once the asked range is checked.
 */
#include "media/kvn_memcachefile.h"

#include <utility>

kvn_memcachefile::kvn_memcachefile(std::vector<char> file_bytes) : bytes(std::move(file_bytes)) {}

const void* kvn_memcachefile::get_pointer(std::int32_t offset, std::int32_t length) const {
    if (offset < 0 || length < 0) return nullptr;
    // Adding in 64 bits keeps two large values from overflowing.
    const std::int64_t end = static_cast<std::int64_t>(offset) + length;
    if (end > get_file_size()) return nullptr;
    return bytes.data() + offset;
}
