#include "app/composition/kvn_app_track_services.h"

#include "app/composition/kvn_app_editor_shell.h"
#include "app/composition/kvn_master_output_wiring.h"
#include "app/composition/kvn_osc_composition.h"
#include "app/composition/kvn_set_wiring.h"
#include "app/kvnApp.h"
#include "editor/kvn_editor.h"
#include "net/kvn_osc.h"
#include "preload/kvn_patch.h"
#include "preload/kvn_set.h"
#include "render/kvn_render.h"

void kvn_app_track_services_impl::request_state_update() {
    if (osc_) osc_->request_state_update();
}

kvn_wptr<kvn_clip> kvn_app_track_services_impl::add_live_clip(kvn_cached_media* media) {
    kvn_editor* editor = editor_shell_ ? editor_shell_->editor() : nullptr;
    if (!editor) return {};
    return editor->add_live_clip(media, -1);
}

void kvn_app_track_services_impl::request_composition_rebuild() {
    if (kvn_render* render = engine_master_output()) render->request_recompile();
}

void kvn_app_track_services_impl::set_current_patch(const kvn_wptr<kvn_track_patch>& patch) {
    if (kvn_set* set = engine_set()) set->set_current_patch(dynamic_cast<kvn_patch*>(patch.target()));
}

void kvn_app_track_services_impl::request_snapshot() {
    if (kvn_set* set = engine_set()) set->request_create();
}

kvn_app_track_services_impl& kvn_app_track_services() {
    static kvn_app_track_services_impl services;
    return services;
}
