// The memory budget's share of frame cache files: media that no clip plays
// lose every loaded chunk, and while memory use stays above the budget the
// media in use lose the chunks their clips will not reach within their
// look-ahead. Chunks a clip will need soon are never unloaded.
//
// Threads: the GUI thread, under the cache lock; a media's user_lock is
// held while its clips are asked, the chunk list's lock around each change.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

class kvn_cached_media;
struct kvn_cache_files;

class kvn_cache_chunk_collection {
public:
    // media: the frame-cached media in the cache's order; excess: the bytes
    // in use past the budget.
    static void unload(const std::vector<std::shared_ptr<kvn_cached_media>>& media, std::int64_t excess,
                       kvn_cache_files& files);

private:
    static std::vector<std::int32_t> needed_chunks(kvn_cached_media& media, const kvn_cache_files& files);
    static void unload_unneeded(kvn_cached_media& media, std::int64_t& excess, kvn_cache_files& files);
};
