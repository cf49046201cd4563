#include "app/composition/kvn_media_cache_composition.h"

#include <memory>

#include "app/kvnApp.h"
#include "app/kvn_editor.h"
#include "app/kvn_engine_objects.h"
#include "app/kvn_shell_hooks.h"
#include "dialogs/kvn_show_ffmpegdialog.h"
#include "media/kvn_globalmediacache.h"
#include "media/kvn_media_cache_hooks.h"
#include "media/kvn_media_factory.h"
#include "media/kvn_mediaclassffmpeg.h"

namespace {

std::unique_ptr<kvn_globalmediacache> owned_media_cache;

// The editor as a drop target; empty while it does not exist or has no
// owner yet.
kvn_wptr<kvn_widget> editor_as_drop_target() {
    if (!kvn_editor_instance || kvn_editor_instance->strong_count() < 1) return {};
    return kvn_wptr<kvn_widget>(static_cast<kvn_widget*>(kvn_editor_instance));
}

std::pair<int, int> application_render_size() {
    kvnApp* app = kvn_get_app();
    if (!app) return {0, 0};
    const wxSize size = app->get_render_size();
    return {size.x, size.y};
}

void run_media_cache_frame_work() {
    kvn_globalmediacache* cache = global_media_cache();
    if (!cache) return;
    cache->update();
    cache->collect_garbage();
}

}  // namespace

void kvn_install_media_cache_wiring() {
    kvn_engine_objects::instance().install(
        kvn_engine_object::media_cache,
        {[] { owned_media_cache = std::make_unique<kvn_globalmediacache>(); }, [] { owned_media_cache.reset(); }, {}});

    // Hooks already set (a test's recorders) are left in place.
    kvn_shell_hooks& shell = shell_hooks();
    if (!shell.media_cache_update) shell.media_cache_update = run_media_cache_frame_work;
    // Dropped files go where the mouse is; the drop point plays no part.
    if (!shell.add_media_files) {
        shell.add_media_files = [](const wxArrayString& files, const wxPoint&) {
            if (kvn_globalmediacache* cache = global_media_cache()) cache->add_files(files, -1);
        };
    }

    kvn_media_cache_hooks& hooks = media_cache_hooks();
    hooks.add_live_clip = [](kvn_cached_media* media, int position) {
        if (kvn_editor_instance) kvn_editor_instance->add_live_clip(media, position);
    };
    hooks.editor_widget = editor_as_drop_target;
    // No tracks exist yet.
    hooks.track_count = [] { return 0; };
    hooks.render_size = application_render_size;

    kvn_ffmpegmedia::register_kind(media_factory());
    set_ffmpeg_codec_question(kvn_show_ffmpegdialog);
}
