// kvn_media_cache_threads: the two worker threads the global media cache
// owns when its owner gives them (either may be absent: the cache then
// does without that step).
#pragma once
#include <memory>

#include "media/cache/kvn_media_cache_thread.h"

struct kvn_cache_files;

struct kvn_media_cache_threads {
    std::unique_ptr<kvn_compression_thread> compression;
    std::unique_ptr<kvn_media_cache_thread> loader;
    // The loaded frame cache files the threads share (not owned; outlives
    // the cache). Every media made is attached to them; the cache unloads
    // them all after the threads stop and before the media go.
    kvn_cache_files* files = nullptr;
};
