// kvn_queueingcacheloader: loads frame cache files shortly before clips
// need them. Every pass it looks at every open picture folder, asks each
// clip playing it which chunks it will reach within its look-ahead, and
// reads the file of every such chunk not yet attached. Nothing else is
// loaded.
//
// Threads: its own worker, started and joined by its owner (start and
// stop_and_wait on the owner's thread). The media of a pass are held by
// shared references for the pass.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "media/cache/kvn_cache_thread_base.h"
#include "media/cache/kvn_cached_media.h"
#include "media/cache/kvn_media_cache_thread.h"

struct kvn_cache_files;

struct kvn_cache_loader_links {
    kvn_cache_files* files = nullptr;  // required
    // The open media, in the cache's map order (a copy per pass).
    std::function<std::vector<std::shared_ptr<kvn_cached_media>>()> media;
    // The first frames of the chunks the clip will need next, appended to
    // frames; throws std::runtime_error for a clip that is gone (an empty
    // reference among them).
    std::function<void(const kvn_cached_media::clip_ref&, std::vector<std::int32_t>&)> collect_prefetch_frames;
    int pass_pause_ms = 10;
};

class kvn_queueingcacheloader : public kvn_cache_thread_base<kvn_media_cache_thread> {
public:
    explicit kvn_queueingcacheloader(kvn_cache_loader_links links);
    ~kvn_queueingcacheloader() override;

    // One pass over the media (the worker's body; tests call it directly).
    void pass();
    // The chunks of one media its clips ask for, loaded when missing.
    void load_for(kvn_cached_media& media);

private:
    std::vector<std::int32_t> collect_chunks(kvn_cached_media& media);
    void run() override;

    kvn_cache_loader_links links;
};
