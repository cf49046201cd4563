/*
 * Keys the loaded chunks by the media's address, which is only compared here; chunks_of hands back
 * a copy made under the lock, so a caller can walk it while other threads append or clear.
 */
#include "media/cache/kvn_loaded_chunk_list.h"

void kvn_loaded_chunk_list::append(const kvn_loaded_chunk& chunk) {
    std::lock_guard<std::mutex> hold(lock);
    chunks[chunk.media].push_back(chunk);
}

std::vector<kvn_loaded_chunk> kvn_loaded_chunk_list::chunks_of(const kvn_cached_media* media) const {
    std::lock_guard<std::mutex> hold(lock);
    auto found = chunks.find(media);
    return found == chunks.end() ? std::vector<kvn_loaded_chunk>{} : found->second;
}

void kvn_loaded_chunk_list::clear_media(const kvn_cached_media* media) {
    std::lock_guard<std::mutex> hold(lock);
    chunks.erase(media);
}

void kvn_loaded_chunk_list::clear_all() {
    std::lock_guard<std::mutex> hold(lock);
    chunks.clear();
}
