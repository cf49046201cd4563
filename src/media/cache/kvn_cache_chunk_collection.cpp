/*
 * Frees frame cache memory in two passes. The first drops all chunks of media without listed
 * clips, whatever the excess, and collects the others. The second takes those in the given order,
 * asks their clips which chunks they need, and stops once the excess is used up. A chunk's file
 * leaves the registry and its entry leaves the loaded-chunk list in the same pass.
 */
#include "media/cache/kvn_cache_chunk_collection.h"

#include <mutex>
#include <set>
#include <stdexcept>

#include "foundation/report/kvn_report.h"
#include "media/cache/kvn_cache_files.h"
#include "media/cache/kvn_cached_media.h"

void kvn_cache_chunk_collection::unload(const std::vector<std::shared_ptr<kvn_cached_media>>& media,
                                        std::int64_t excess, kvn_cache_files& files) {
    std::vector<kvn_cached_media*> in_use;
    for (const std::shared_ptr<kvn_cached_media>& one : media) {
        // The comparison relies on the enum's order: kinds after reserved_frame_cached are passed
        // over.
        if (!one || one->get_media_kind() > kvn_media_kind::reserved_frame_cached) continue;
        // A media listing a gone clip counts as played for this pass: asking
        // its clips drops the gone one, and the next pass finds it unplayed.
        bool listed_users = false;
        {
            // Held only for this look, since needed_chunks locks the same non-recursive mutex
            // later.
            std::lock_guard<std::mutex> hold(one->get_user_lock());
            listed_users = !one->active_users_locked().empty();
        }
        if (listed_users) {
            in_use.push_back(one.get());
            continue;
        }
        for (const kvn_loaded_chunk& chunk : files.loaded_chunks.chunks_of(one.get()))
            files.registry.delete_cache_file(one.get(), chunk.first_frame);
        files.loaded_chunks.clear_media(one.get());
    }
    for (kvn_cached_media* one : in_use) {
        if (excess < 1) return;
        unload_unneeded(*one, excess, files);
    }
}

std::vector<std::int32_t> kvn_cache_chunk_collection::needed_chunks(kvn_cached_media& media,
                                                                    const kvn_cache_files& files) {
    std::vector<std::int32_t> needed;
    if (!files.collect_prefetch_frames) return needed;
    std::lock_guard<std::mutex> hold(media.get_user_lock());
    kvn_cached_media::clip_set& users = media.active_users_locked();
    for (auto clip = users.begin(); clip != users.end();) {
        try {
            files.collect_prefetch_frames(*clip, needed);
            ++clip;
        } catch (const std::runtime_error& fault) {
            // A clip that is gone leaves the set; the others are still asked.
            KVN_INFO(std::string("memory budget: dead clip dropped: ") + fault.what());
            // erase returns the following clip, so the loop never steps from a removed entry.
            clip = users.erase(clip);
        }
    }
    return needed;
}

// excess is a reference, so the next media sees only what is still to be freed.
void kvn_cache_chunk_collection::unload_unneeded(kvn_cached_media& media, std::int64_t& excess,
                                                 kvn_cache_files& files) {
    const std::vector<kvn_loaded_chunk> chunks = files.loaded_chunks.chunks_of(&media);
    if (chunks.empty()) return;
    const std::vector<std::int32_t> listed = needed_chunks(media, files);
    if (listed.empty()) return;
    const std::set<std::int32_t> needed(listed.begin(), listed.end());
    files.loaded_chunks.clear_media(&media);
    for (const kvn_loaded_chunk& chunk : chunks) {
        // With an excess of 10, chunks of 4 bytes at frames 0, 30, 60 and 90, and 30 needed: 0
        // goes (6 left), 30 is listed again, 60 goes (2 left), 90 goes (-2), and any later chunk
        // would be kept.
        if (needed.count(chunk.first_frame) || excess < 1) {
            files.loaded_chunks.append(chunk);
            continue;
        }
        files.registry.delete_cache_file(&media, chunk.first_frame);
        excess -= chunk.data_bytes;
    }
}
