/*
 * Gives neutral answers about sync queues, the Live Editor, tracks and levels, and keeps one
 * process-wide pointer to the services in use. The two calls about effect ownership are passed on
 * to the effect renderer when there is one. kvn_get_clip_services falls back to a static default
 * object while kvn_set_clip_services has installed nothing.
 */
#include "clips/kvn_clip_services.h"

#include "clips/kvn_clip.h"
#include "clips/kvn_effect_renderer.h"

#include "foundation/report/kvn_report.h"

namespace {

kvn_clip_services*& installed_clip_services() {
    // Being local to the function, the pointer is ready even if it is first used while other
    // static objects are still being made.
    static kvn_clip_services* services = nullptr;
    return services;
}

}  // namespace

double kvn_clip_services::has_clip_sync(const std::string& /*sync_key*/) { return -33.0; }
void kvn_clip_services::remove_clip_sync(const std::string& /*sync_key*/) {}
bool kvn_clip_services::editor_exists() { return false; }
void kvn_clip_services::remove_live_clip(const kvn_wptr<kvn_clip>& /*clip*/) {}
void kvn_clip_services::raise_live_clip(const kvn_wptr<kvn_clip>& /*clip*/) {}
void kvn_clip_services::place_on_active_track(const kvn_wptr<kvn_clip>& /*clip*/) {}
bool kvn_clip_services::is_layer_on_active_track(const kvn_wptr<kvn_widget>& /*layer*/) { return false; }
void kvn_clip_services::detach_effect_owner(const kvn_wptr<kvn_clip>& clip) {
    if (kvn_effect_renderer* renderer = get_effect_renderer()) renderer->detach_owner(kvn_wptr<kvn_widget>(clip));
}

void kvn_clip_services::drop_owner_parameters(const kvn_wptr<kvn_clip>& clip) {
    if (kvn_effect_renderer* renderer = get_effect_renderer())
        renderer->drop_owner_parameters(kvn_wptr<kvn_widget>(clip));
}

double kvn_clip_services::layer_level(const kvn_wptr<kvn_widget>& /*layer*/) { return 1.0; }
double kvn_clip_services::master_opacity() { return 1.0; }

wxString kvn_clip_services::library_media_name(int /*folder*/, int /*file*/) {
    KVN_ERROR("IO009:No CITP Media Server open, check CITP/Art-Net configuration");
    return {};
}

// Only the pointer is stored, so the caller keeps the object alive while it is installed; null
// brings the defaults back.
void kvn_set_clip_services(kvn_clip_services* services) { installed_clip_services() = services; }

kvn_clip_services& kvn_get_clip_services() {
    static kvn_clip_services defaults;
    kvn_clip_services* services = installed_clip_services();
    return services ? *services : defaults;
}
