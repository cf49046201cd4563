// kvn_media_cache_composition: the global media cache in the application.
// It owns the cache, which its engine slot makes (after the overlay text
// renderer) and deletes (after the skin atlas); it runs the cache's
// per-frame work after the OSC pump, gives it the files dropped on the main
// window, and is the cache's drop targets (the editor's Live Editor list and
// the editor as the widget that takes files landing nowhere else). It also
// gives the layers, tracks and master output the render size.
//
// GUI thread only.
#pragma once
#include <memory>
#include <utility>

#include "media/kvn_media_drop_targets.h"

class kvnApp;
class kvn_engine_objects;
class kvn_globalmediacache;

class kvn_media_cache_composition final : public kvn_media_drop_targets {
public:
    kvn_media_cache_composition();
    ~kvn_media_cache_composition() override;
    kvn_media_cache_composition(const kvn_media_cache_composition&) = delete;
    kvn_media_cache_composition& operator=(const kvn_media_cache_composition&) = delete;

    // Fills the media cache's engine slot, the shell's media hooks (those
    // not set already) and the render size, and registers the movie kind.
    void install(kvn_engine_objects& objects);
    // The application whose render size the media get (null: 0 x 0).
    void attach(kvnApp* the_app) { app = the_app; }

    void add_live_clip(kvn_cached_media* media, int position) override;
    kvn_wptr<kvn_widget> fallback_drop_target() override;

private:
    std::pair<int, int> application_render_size() const;

    kvnApp* app = nullptr;
    std::unique_ptr<kvn_globalmediacache> cache;
};

// Installs the media cache composition that this file keeps until the
// application's composition owns it.
// Into the table objects; app: whose render size the media get (null:
// none).
void kvn_install_media_cache_wiring(kvn_engine_objects& objects, kvnApp* app = nullptr);
