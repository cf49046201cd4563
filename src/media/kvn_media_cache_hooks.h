// kvn_media_cache_hooks: what the global media cache asks of subsystems
// above it (the editor, the tracks, the output size) and of media parts
// that plug in later (the cache threads, the Flash kit, live devices, the
// frame cache files). The application installs the first group; each later
// part installs its own. A hook nobody installed is skipped, and the cache
// then does without that step (no thread, no live devices, no clip).
//
// Installed before the cache is built; called on the GUI thread only.
#pragma once
#include <functional>
#include <memory>
#include <utility>

#include "widgets/kvn_wptr.h"

class kvn_cached_media;
class kvn_compression_thread;
class kvn_globalmediacache;
class kvn_media_cache_thread;
class kvn_widget;

struct kvn_media_cache_hooks {
    // The editor: a clip with that media (null: an empty clip) in the Live
    // Editor at position (-33: the default place).
    std::function<void(kvn_cached_media* media, int position)> add_live_clip;
    // The editor as the target of files that land on no other widget.
    std::function<kvn_wptr<kvn_widget>()> editor_widget;
    // The number of tracks (0 while there are none).
    std::function<int()> track_count;
    // The render size in pixels (width, height).
    std::function<std::pair<int, int>()> render_size;

    // The two cache threads, made when the cache is built.
    std::function<std::unique_ptr<kvn_compression_thread>()> make_compression_thread;
    std::function<std::unique_ptr<kvn_media_cache_thread>()> make_cache_loader;
    // Unloads every loaded frame cache file (shut-down, before the media go).
    std::function<void()> unload_all_cache_files;

    // The Flash kit's render handler and its global clean-up.
    std::function<void()> set_up_flash_kit;
    std::function<void()> shut_down_flash_kit;

    // Live inputs: enumerate and open the known devices (start-up, under the
    // cache lock), the per-frame discovery pass, the end of discovery.
    std::function<void(kvn_globalmediacache& cache)> open_live_devices;
    std::function<void(kvn_globalmediacache& cache)> live_discovery_pass;
    std::function<void()> stop_ndi_discovery;
};

kvn_media_cache_hooks& media_cache_hooks();
