// kvn_compressthread_links: where the compression thread reports, handed in
// by the composition. Any member may be empty (nothing is reported there).
//
// Threads: set_work runs on the thread that changed the work (GUI or
// compression thread), update_progress and send_status on the compression
// thread; their receivers must be safe off the GUI thread.
#pragma once
#include <cstdint>
#include <functional>
#include <string>

#include "media/compression/kvn_compression_work.h"

struct kvn_cache_files;

struct kvn_compressthread_links {
    kvn_cache_files* files = nullptr;  // required
    // The editor's copy of the whole work map.
    std::function<void(const compression_work_map&)> set_work;
    // One more frame of media written: its total and done.
    std::function<void(kvn_cached_media*, std::int32_t total, std::int32_t done)> update_progress;
    // The "compressionstatus" reply: the media file's path and done / total.
    std::function<void(const std::string& path, float fraction)> send_status;
    // /compression/ quality, read for every frame.
    std::function<int()> quality;
    // How long a frame may stay without data before its chunk fails.
    int frame_data_timeout_ms = 5000;
};
