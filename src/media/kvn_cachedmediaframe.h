// kvn_cachedmediaframe: one record of a media's frame store, for frame
// number index of its media. The media makes all of its records at once on
// the first get_cached_frame and owns them; they die with it, last first.
//
// A record is empty (format 0, no bytes), holds the frame's bytes in a
// block of the shared heap cache, or refers to the frame's data inside a
// loaded frame cache file. The format code says what the bytes are.
//
// Threads: the record's lock guards every field but pinned; pinned is set
// and read without it (the compression thread pins the frames of the chunk
// it works on, and pinned frames stay in memory).
#pragma once
#include <atomic>
#include <cstdint>
#include <mutex>

class kvn_cached_media;
class kvn_memcachefile;

class kvn_cachedmediaframe {
public:
    // An empty record of frame index of media (not owned).
    kvn_cachedmediaframe(kvn_cached_media* media, std::int32_t index);
    // Empties the record first.
    ~kvn_cachedmediaframe();
    kvn_cachedmediaframe(const kvn_cachedmediaframe&) = delete;
    kvn_cachedmediaframe& operator=(const kvn_cachedmediaframe&) = delete;

    // Gives the bytes back and leaves the record empty.
    void clear();

    kvn_cached_media* get_media() const { return media; }
    std::int32_t get_index() const { return index; }
    // 0 while the record is empty.
    std::int32_t get_format() const;
    std::uint32_t get_size() const;
    bool is_empty() const { return get_format() == 0; }

    std::atomic<bool> pinned{false};

private:
    kvn_cached_media* const media;
    const std::int32_t index;
    mutable std::recursive_mutex lock;
    void* data = nullptr;    // a heap-cache block, owned
    std::uint32_t size = 0;  // bytes of data, or of the record inside file
    std::int32_t format = 0;
    std::int32_t file_offset = 0;
    kvn_memcachefile* file = nullptr;  // not owned
};
