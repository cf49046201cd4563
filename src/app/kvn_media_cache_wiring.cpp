/*
 * Connects the media cache's two worker threads to the settings, the editor and the OSC sender.
 * make_threads fills a set of callbacks for each thread; they run on those threads and reach back
 * into this object, so it has to outlive them. The editor and the sender can be exchanged
 * meanwhile, each under its own lock, and the cache pointer is atomic because the loader reads it.
 */
#include "app/kvn_media_cache_wiring.h"

#include <memory>
#include <utility>
#include <vector>

#include "clips/kvn_clip.h"
#include "editor/kvn_editor.h"
#include "foundation/config/kvn_config.h"
#include "media/cache/kvn_globalmediacache.h"
#include "media/cache/kvn_queueingcacheloader.h"
#include "media/compression/kvn_compressthread.h"
#include "net/osc/kvn_osc_compression_status.h"

kvn_media_cache_wiring::kvn_media_cache_wiring(kvn_config& config) : config_(config) {
    // Read once here, whereas the compression quality is read from the settings at each call of
    // its link.
    files_.optimize_ssd = config_.get(kvn_settings::performance_checkbox_optimize_ssd);
}

void kvn_media_cache_wiring::set_cache(kvn_globalmediacache* cache) {
    cache_.store(cache);
    // The cache owns the compression thread, so the pointer must not be kept once the cache goes.
    if (!cache) compression_ = nullptr;
}

void kvn_media_cache_wiring::queue_chunk(kvn_cached_media& media, std::int32_t frame) {
    // make_threads sets compression_ whether or not a cache has been given, so both are tested.
    if (compression_ && cache_.load()) compression_->queue_chunk(media, frame);
}

void kvn_media_cache_wiring::set_osc_sender(kvn_osc_sender* sender) {
    // send_status holds this lock while it sends, so once this returns no send is still using the
    // former sender.
    std::lock_guard<std::mutex> hold(sender_lock_);
    sender_ = sender;
}

void kvn_media_cache_wiring::toggle_suspended(kvn_cached_media& media) {
    if (compression_ && cache_.load()) compression_->toggle_suspended(media);
}

void kvn_media_cache_wiring::set_progress_editor(kvn_editor* editor) {
    std::lock_guard<std::mutex> hold(editor_lock_);
    editor_ = editor;
}

void kvn_media_cache_wiring::show_work(const compression_work_map& work) {
    std::lock_guard<std::mutex> hold(editor_lock_);
    if (editor_) editor_->set_compression_work(work);
}

void kvn_media_cache_wiring::show_progress(kvn_cached_media* media, std::int32_t total, std::int32_t done) {
    std::lock_guard<std::mutex> hold(editor_lock_);
    if (editor_) editor_->update_compression_progress(media, total, done);
}

void kvn_media_cache_wiring::send_status(const std::string& path, float fraction) {
    std::lock_guard<std::mutex> hold(sender_lock_);
    if (sender_) kvn_osc_compression_status::send(*sender_, path, fraction);
}

kvn_media_cache_threads kvn_media_cache_wiring::make_threads() {
    kvn_compressthread_links compression;
    compression.files = &files_;
    compression.quality = [this] { return config_.get(kvn_settings::compression_quality); };
    compression.send_status = [this](const std::string& path, float fraction) { send_status(path, fraction); };
    compression.set_work = [this](const compression_work_map& work) { show_work(work); };
    compression.update_progress = [this](kvn_cached_media* media, std::int32_t total, std::int32_t done) {
        show_progress(media, total, done);
    };

    kvn_cache_loader_links loader;
    loader.files = &files_;
    loader.media = [this] {
        std::vector<std::shared_ptr<kvn_cached_media>> found;
        // Loaded once, so that the null test and the use below see the same pointer.
        kvn_globalmediacache* open = cache_.load();
        if (!open) return found;
        // Held only while the list is gathered; the shared pointers keep the media alive after the
        // lock is released.
        std::lock_guard<std::recursive_mutex> hold(open->get_cache_lock());
        return open->get_media_of_kind(kvn_media_kind::picture_folder);
    };
    files_.collect_prefetch_frames = [](const kvn_cached_media::clip_ref& clip, std::vector<std::int32_t>& frames) {
        clip.get()->collect_prefetch_frames(frames, -1);
    };
    loader.collect_prefetch_frames = files_.collect_prefetch_frames;

    kvn_media_cache_threads threads;
    auto compress = std::make_unique<kvn_compressthread>(std::move(compression));
    // Taken before the move below, which leaves compress empty.
    compression_ = compress.get();
    threads.compression = std::move(compress);
    threads.loader = std::make_unique<kvn_queueingcacheloader>(std::move(loader));
    threads.files = &files_;
    return threads;
}
