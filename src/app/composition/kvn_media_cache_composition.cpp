#include "app/composition/kvn_media_cache_composition.h"

#include <utility>

#include "app/kvnApp.h"
#include "app/kvn_engine_objects.h"
#include "dialogs/kvn_show_ffmpegdialog.h"
#include "editor/kvn_editor.h"
#include "media/kvn_audio_output.h"
#include "media/kvn_globalmediacache.h"
#include "media/kvn_media_cache_hooks.h"
#include "media/kvn_media_factory.h"
#include "media/kvn_mediaclassffmpeg.h"

kvn_media_cache_composition::kvn_media_cache_composition() = default;

kvn_media_cache_composition::~kvn_media_cache_composition() = default;

void kvn_media_cache_composition::install(kvn_engine_objects& objects) {
    objects.install(kvn_engine_object::media_cache,
                    {[this] { cache = std::make_unique<kvn_globalmediacache>(*this); }, [this] { cache.reset(); }, {}});

    media_cache_hooks().render_size = [this] { return application_render_size(); };

    kvn_ffmpegmedia::register_kind(media_factory(), kvn_make_null_audio_output(), kvn_show_ffmpegdialog);
}

void kvn_media_cache_composition::add_live_clip(kvn_cached_media* media, int position) {
    if (kvn_editor_instance) kvn_editor_instance->add_live_clip(media, position);
}

// The editor as a drop target; empty while it does not exist or has no
// owner yet.
kvn_wptr<kvn_widget> kvn_media_cache_composition::fallback_drop_target() {
    if (!kvn_editor_instance || kvn_editor_instance->strong_count() < 1) return {};
    return kvn_wptr<kvn_widget>(static_cast<kvn_widget*>(kvn_editor_instance));
}

std::pair<int, int> kvn_media_cache_composition::application_render_size() const {
    if (!app) return {0, 0};
    const wxSize size = app->get_render_size();
    return {size.x, size.y};
}

void kvn_install_media_cache_wiring(kvn_engine_objects& objects, kvnApp* app) {
    static kvn_media_cache_composition composition;
    composition.attach(app);
    composition.install(objects);
}
