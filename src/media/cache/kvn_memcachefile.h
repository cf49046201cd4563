// kvn_memcachefile: a loaded frame cache file, whose frame records the
// media's frame store points at (kvn_cachedmediaframe::setDataByPointer).
// The file's bytes are mapped (mode 1), read into a heap-cache block
// (mode 0), or, for tests and callers that have them, given in memory.
// kvn_readcache fills the lists of records and then attaches the file,
// which hands it to the registry, or destroys it.
//
// Threads: get_pointer may be called from any thread; the bytes do not
// change for the life of the object. Construction, attaching and
// destruction happen on the loader, compression or GUI thread.
#pragma once
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "media/cache/kvn_cache_page_warmer.h"
#include "platform/kvn_file_mapping.h"
#include "platform/kvn_mapped_view.h"

class kvn_cached_media;
class kvn_cache_file_registry;

class kvn_memcachefile {
public:
    enum class open_mode { read = 0, mapped = 1 };

    // The file's bytes as given, in memory (no media, never registered).
    explicit kvn_memcachefile(std::vector<char> bytes);
    // Opens the file at path of size bytes for media (not owned); registry
    // (not owned) receives it when it is attached.
    kvn_memcachefile(const std::string& path, std::int32_t size, kvn_cached_media* media, open_mode mode,
                     kvn_cache_file_registry* registry);
    // Empties the frames that still point at this file, leaves the
    // registry and releases the bytes.
    ~kvn_memcachefile();
    kvn_memcachefile(const kvn_memcachefile&) = delete;
    kvn_memcachefile& operator=(const kvn_memcachefile&) = delete;

    // The address of length bytes at offset, or null when the range does
    // not lie inside the file (or the file could not be had).
    const void* get_pointer(std::int32_t offset, std::int32_t length) const;
    std::int64_t get_file_size() const { return size; }

    // One record: data at offset, size bytes, for frame of the media.
    void add_record(std::int32_t offset, std::int32_t data_size, std::int32_t frame);
    bool has_records() const { return !frames.empty(); }
    std::int32_t first_frame() const { return frames.empty() ? 0 : frames.front(); }
    const std::vector<std::int32_t>& get_frames() const { return frames; }
    kvn_cached_media* get_media() const { return media; }
    bool is_mapped() const { return mapped; }

    // Points every listed frame at its record and hands the file (created
    // with new) to its registry, which owns it from then on; a file without
    // registry stays the caller's.
    void attach_frames();
    // Leaves the registry (the file size leaves cache_memory_total); a file
    // never registered changes nothing.
    void unregister();

private:
    std::int32_t frame_format_code() const;
    void open_mapped(const std::string& path);
    void open_read(const std::string& path);

    std::vector<std::int32_t> offsets;
    std::vector<std::int32_t> sizes;
    std::vector<std::int32_t> frames;
    kvn_cached_media* media = nullptr;
    std::int64_t size = 0;
    const char* base = nullptr;
    bool mapped = false;
    file_mapping mapping;
    mutable mapped_view window;
    mutable std::mutex window_lock;
    // Reads the whole mapped file's pages ahead of the frames.
    kvn_cache_page_warmer warmer;
    void* heap_block = nullptr;
    std::vector<char> bytes;
    kvn_cache_file_registry* registry = nullptr;
};
