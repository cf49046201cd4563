// kvn_media_cache_hooks: the render size in pixels that the layers, the
// tracks and the master output read. The media cache itself no longer asks
// anything through it (its seam is kvn_media_drop_targets); what is left
// waits for the clips' and the render's own seams to carry the size.
//
// Called on the GUI thread only.
#pragma once
#include <functional>
#include <utility>

struct kvn_media_cache_hooks {
    // The render size in pixels (width, height).
    std::function<std::pair<int, int>()> render_size;
};

kvn_media_cache_hooks& media_cache_hooks();
