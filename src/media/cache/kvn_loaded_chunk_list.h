// kvn_loaded_chunk_list: per media, the chunks of frame cache files that
// were read back ({first frame, last frame, data bytes}); the memory budget
// reads it to unload whole chunks.
//
// Threads: any; the list has its own lock, held only for each call.
#pragma once
#include <cstdint>
#include <map>
#include <mutex>
#include <vector>

class kvn_cached_media;

struct kvn_loaded_chunk {
    const kvn_cached_media* media = nullptr;
    std::int32_t first_frame = 0;
    std::int32_t last_frame = 0;
    std::int32_t data_bytes = 0;
};

class kvn_loaded_chunk_list {
public:
    void append(const kvn_loaded_chunk& chunk);
    // The media's chunks, in the order they were loaded.
    std::vector<kvn_loaded_chunk> chunks_of(const kvn_cached_media* media) const;
    // Forgets the media's chunks.
    void clear_media(const kvn_cached_media* media);
    void clear_all();

private:
    mutable std::mutex lock;
    std::map<const kvn_cached_media*, std::vector<kvn_loaded_chunk>> chunks;
};
