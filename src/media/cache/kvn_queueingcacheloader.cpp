/*
 * A background loop that reads frame cache files ahead of playback. run repeats pass until a stop
 * is asked; pass copies the list of media and hands each one to load_for, which gets chunk starts
 * from collect_chunks and reads the file of those whose first frame is not yet held compressed.
 * The user lock is held only while chunks are collected, so file reading does not block clips that
 * register or leave.
 */
#include "media/cache/kvn_queueingcacheloader.h"

#include <wx/log.h>

#include <chrono>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <utility>

#include "foundation/report/kvn_report.h"
#include "media/cache/kvn_cache_files.h"
#include "media/cache/kvn_cachedmediaframe.h"
#include "media/cache/kvn_medialoader.h"

kvn_queueingcacheloader::kvn_queueingcacheloader(kvn_cache_loader_links given) : links(std::move(given)) {
    if (!links.files) throw std::invalid_argument("kvn_queueingcacheloader needs the cache files");
    wxLogGeneric(wxLOG_Debug, "%s", "kvn_queueingcacheloader warning: cache warmup disabled");
}

kvn_queueingcacheloader::~kvn_queueingcacheloader() { stop_and_wait(); }

void kvn_queueingcacheloader::run() {
    while (!stop_requested()) {
        // Pauses take hold between passes, so pause_and_wait may last until the current pass ends.
        pause.stop_check([this] { return stop_requested(); });
        std::this_thread::sleep_for(std::chrono::milliseconds(links.pass_pause_ms));
        try {
            pass();
        } catch (const std::exception& fault) {
            // The pass ends; the next one starts afresh.
            KVN_INFO(std::string("kvn_queueingcacheloader: pass ended: ") + fault.what());
        }
    }
}

void kvn_queueingcacheloader::pass() {
    if (!links.media) return;
    const std::vector<std::shared_ptr<kvn_cached_media>> media = links.media();
    for (const std::shared_ptr<kvn_cached_media>& one : media) {
        if (stop_requested()) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(links.pass_pause_ms));
        if (one) load_for(*one);
    }
}

std::vector<std::int32_t> kvn_queueingcacheloader::collect_chunks(kvn_cached_media& media) {
    std::vector<std::int32_t> chunks;
    if (!links.collect_prefetch_frames) return chunks;
    // The callback below runs under this lock and must not take it again, since std::mutex is not
    // recursive.
    std::lock_guard<std::mutex> hold(media.get_user_lock());
    kvn_cached_media::clip_set& users = media.active_users_locked();
    for (const kvn_cached_media::clip_ref& clip : users) {
        try {
            links.collect_prefetch_frames(clip, chunks);
        } catch (const std::exception& fault) {
            // A clip that is gone (or fails) drops every active user of the
            // media; what was collected so far is still loaded.
            KVN_INFO(std::string("kvn_queueingcacheloader: active users dropped: ") + fault.what());
            // Clearing invalidates the loop's iterators, so the break has to follow at once.
            users.clear();
            break;
        }
    }
    return chunks;
}

void kvn_queueingcacheloader::load_for(kvn_cached_media& media) {
    if (media.get_media_kind() > kvn_media_kind::reserved_frame_cached) return;
    if (media.get_frame_count() == 0) return;
    for (const std::int32_t first : collect_chunks(media)) {
        if (first < 0) continue;
        kvn_cachedmediaframe* record = media.get_cached_frame(static_cast<unsigned>(first));
        // The first frame stands for its whole chunk. A chunk listed twice is skipped the second
        // time once this record is compressed.
        if (record && kvn_frame_format::is_compressed(record->get_format())) continue;
        kvn_readcache(media, first, *links.files);
    }
}
