/*
 * Carries requests from the tracks to the composition's parts and to the editor. Two pointers
 * decide what can be answered: the composition, fixed at construction and possibly null, and the
 * editor shell, attached later. Each method fetches the part it needs at the time of the call, so
 * parts may come and go between calls. Where the part is missing, commands do nothing and queries
 * return null, an empty reference or a size of 0 by 0.
 */
#include "app/composition/kvn_app_track_services.h"

#include "app/composition/kvn_app_editor_shell.h"
#include "app/composition/kvn_composition.h"
#include "clips/tracks/kvn_track.h"
#include "clips/tracks/kvn_trackmanager.h"
#include "editor/kvn_editor.h"
#include "editor/kvn_live_editor.h"
#include "media/cache/kvn_globalmediacache.h"
#include "preload/kvn_patch.h"
#include "preload/kvn_set.h"
#include "render/kvn_render.h"

void kvn_app_track_services_impl::request_state_update() {
    if (composition_) composition_->osc_composition().request_state_update();
}

// The shell is asked for its editor on each call, since a shell can be attached while it has no
// editor. Callers must be ready for an empty reference.
kvn_wptr<kvn_clip> kvn_app_track_services_impl::add_live_clip(kvn_cached_media* media) {
    kvn_editor* editor = editor_shell_ ? editor_shell_->editor() : nullptr;
    if (!editor) return {};
    // The tracks' clips (dropped on a track, loaded with a patch, asked for
    // by remote control) lie at the Live Editor's default place.
    return editor->add_live_clip(media, kvn_live_editor::default_place, kvn_live_editor::default_place);
}

// An empty source is turned away here as well as a missing editor, so the editor is asked only
// with a clip to copy.
kvn_wptr<kvn_clip> kvn_app_track_services_impl::add_live_clip_copy(const kvn_wptr<kvn_clip>& source) {
    kvn_editor* editor = editor_shell_ ? editor_shell_->editor() : nullptr;
    if (!editor || !source) return {};
    return editor->add_live_clip_from(source, false);
}

// This only asks for a recompile; it returns without waiting for the new program.
void kvn_app_track_services_impl::request_composition_rebuild() {
    if (kvn_render* render = composition_ ? composition_->master_output() : nullptr) render->request_recompile();
}

// The tracks know the patch by its general type and the set wants a kvn_patch. If the cast fails,
// the set is still called, with null as its current patch.
void kvn_app_track_services_impl::set_current_patch(const kvn_wptr<kvn_track_patch>& patch) {
    if (kvn_set* set = composition_ ? composition_->set() : nullptr)
        set->set_current_patch(dynamic_cast<kvn_patch*>(patch.target()));
}

void kvn_app_track_services_impl::request_snapshot() {
    if (kvn_set* set = composition_ ? composition_->set() : nullptr) set->request_create();
}

kvn_feedback_sink* kvn_app_track_services_impl::feedback_sink() {
    return composition_ ? &composition_->io_composition() : nullptr;
}

// Callers that divide by the width or height must allow for 0 by 0, which is the answer without a
// composition.
std::pair<int, int> kvn_app_track_services_impl::render_size() {
    return composition_ ? composition_->render_size().render_size() : std::pair<int, int>{0, 0};
}

kvn_wptr<kvn_layer_track> kvn_app_track_services_impl::active_track() {
    const kvn_trackmanager* tracks = composition_ ? composition_->track_manager() : nullptr;
    if (!tracks) return {};
    return tracks->get_active_track();
}

kvn_widgetregistry* kvn_app_track_services_impl::registry() {
    return composition_ ? composition_->widget_registry() : nullptr;
}

kvn_media_opener* kvn_app_track_services_impl::media_opener() {
    return composition_ ? composition_->media_composition().cache() : nullptr;
}
