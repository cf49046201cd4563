/*
 * Provides track services at all times: until an object is installed, a default answers whose
 * requests do nothing.
 */
#include "clips/kvn_track_services.h"

#include "clips/kvn_clip.h"

namespace {

kvn_track_services default_services;
kvn_track_services* installed = nullptr;

}  // namespace

void kvn_track_services::request_state_update() {}
void kvn_track_services::request_composition_rebuild() {}
kvn_wptr<kvn_clip> kvn_track_services::add_live_clip(kvn_cached_media*) { return {}; }
void kvn_track_services::set_current_patch(const kvn_wptr<kvn_track_patch>&) {}
void kvn_track_services::request_snapshot() {}

// Keeps only the pointer, so the object must outlive its use here; null restores the default.
void kvn_set_track_services(kvn_track_services* services) { installed = services; }

kvn_track_services& kvn_get_track_services() { return installed ? *installed : default_services; }
