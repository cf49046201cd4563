// kvn_cache_file_registry: every attached frame cache file, keyed by media
// and by the first frame of the file's chunk, and owned here. An attached
// file's size counts once in its media's cache_memory_total. The memory
// budget and the cache's shut-down delete files through it.
//
// Threads: any; the registry has its own lock. A file is taken out of the
// map under the lock and destroyed after it is released, so the file's
// destructor (which takes frame locks) never runs under the registry lock.
#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>

#include "media/cache/kvn_memcachefile.h"

class kvn_cached_media;

class kvn_cache_file_registry {
public:
    kvn_cache_file_registry() = default;
    ~kvn_cache_file_registry();
    kvn_cache_file_registry(const kvn_cache_file_registry&) = delete;
    kvn_cache_file_registry& operator=(const kvn_cache_file_registry&) = delete;

    // Owns file under its media and first frame; a file registered there
    // before is destroyed (its size leaves the total first).
    void adopt(std::unique_ptr<kvn_memcachefile> file);
    // Gives up file without destroying it (its destructor calls this).
    void release(const kvn_memcachefile* file);
    // Destroys the file of that media and chunk, when there is one.
    void delete_cache_file(const kvn_cached_media* media, std::int32_t first_frame);
    // Destroys every file of media.
    void delete_media_files(const kvn_cached_media* media);
    // Destroys every file; the media stay known with empty maps.
    void delete_all_cache_files();

    bool has_file(const kvn_cached_media* media, std::int32_t first_frame) const;
    std::size_t file_count() const;

private:
    static void count(const kvn_memcachefile& file, std::int64_t sign);

    mutable std::mutex lock;
    std::map<const kvn_cached_media*, std::map<std::int32_t, std::unique_ptr<kvn_memcachefile>>> files;
};
