// kvn_media_cache_wiring: the frame cache files of the application: it owns
// the loaded files the media cache's threads share, and makes those
// threads: the compression thread (quality from /compression/, status to
// the reply address through the OSC sender while one exists) and the cache
// loader (the cache's picture folders, each clip's prefetch frames). The
// compression work and progress go to the editor's Capture tab.
//
// Threads: make_threads, set_osc_sender and set_progress_editor on the GUI
// thread; the links it hands out run on the two threads.
#pragma once
#include <atomic>
#include <cstdint>
#include <mutex>

#include "media/cache/kvn_cache_files.h"
#include "media/cache/kvn_media_cache_threads.h"
#include "media/compression/kvn_compression_work.h"

class kvn_cached_media;
class kvn_compressthread;
class kvn_config;
class kvn_editor;
class kvn_globalmediacache;
class kvn_osc_sender;

class kvn_media_cache_wiring {
public:
    // config: the settings (SSD optimisation, compression quality); it
    // outlives this object and the threads it makes.
    explicit kvn_media_cache_wiring(kvn_config& config);
    kvn_media_cache_wiring(const kvn_media_cache_wiring&) = delete;
    kvn_media_cache_wiring& operator=(const kvn_media_cache_wiring&) = delete;

    // The threads for the cache; the loader looks at the cache given by
    // set_cache (none before, none after it is set back to null).
    kvn_media_cache_threads make_threads();
    void set_cache(kvn_globalmediacache* cache);
    // Queues the chunk of frame for compression (GUI thread; nothing while
    // there is no cache).
    void queue_chunk(kvn_cached_media& media, std::int32_t frame);
    // Where "compressionstatus" replies go; null: nowhere.
    void set_osc_sender(kvn_osc_sender* sender);
    // The editor whose Capture tab shows the compression work and progress
    // (null: none); set before it is used and cleared before it goes.
    void set_progress_editor(kvn_editor* editor);
    // Flips the media's suspended flag in the compression work (GUI
    // thread; nothing while there is no cache).
    void toggle_suspended(kvn_cached_media& media);

    kvn_cache_files& files() { return files_; }

private:
    void send_status(const std::string& path, float fraction);
    void show_work(const compression_work_map& work);
    void show_progress(kvn_cached_media* media, std::int32_t total, std::int32_t done);

    kvn_config& config_;
    kvn_cache_files files_;
    std::mutex sender_lock_;
    kvn_osc_sender* sender_ = nullptr;
    // Taken by the compression thread while it reports progress: the
    // editor is not let go in the middle of a report.
    std::mutex editor_lock_;
    kvn_editor* editor_ = nullptr;
    std::atomic<kvn_globalmediacache*> cache_{nullptr};
    kvn_compressthread* compression_ = nullptr;  // owned by the cache
};
