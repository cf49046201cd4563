// kvn_memcachefile: a loaded frame cache file, whose frame records the
// media's frame store points at (kvn_cachedmediaframe::setDataByPointer).
// This form holds the file's bytes as given to it, in memory.
//
// Threads: get_pointer may be called from any thread; the bytes do not
// change for the life of the object.
#pragma once
#include <cstdint>
#include <vector>

class kvn_memcachefile {
public:
    explicit kvn_memcachefile(std::vector<char> bytes);
    kvn_memcachefile(const kvn_memcachefile&) = delete;
    kvn_memcachefile& operator=(const kvn_memcachefile&) = delete;

    // The address of length bytes at offset, or null when the range does
    // not lie inside the file.
    const void* get_pointer(std::int32_t offset, std::int32_t length) const;
    std::int64_t get_file_size() const { return static_cast<std::int64_t>(bytes.size()); }

private:
    std::vector<char> bytes;
};
