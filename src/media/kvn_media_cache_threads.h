// kvn_media_cache_threads: the two worker threads the global media cache
// owns when its owner gives them (either may be absent: the cache then
// does without that step).
#pragma once
#include <memory>

#include "media/kvn_media_cache_thread.h"

struct kvn_media_cache_threads {
    std::unique_ptr<kvn_compression_thread> compression;
    std::unique_ptr<kvn_media_cache_thread> loader;
};
