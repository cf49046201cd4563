/*
 * Answers each content request by looking the track or layer up anew, so no pointer to one is kept
 * between calls. The numbered calls go through two lookup helpers that give null for a source that
 * is not there; the callers turn that into the black texture, opacity 0 or no render. Numbers
 * count from 1, and the preview calls take layer 0 as the track itself.
 */
#include "keystone/kvn_keystone_master_content_sources.h"

#include "clips/kvn_render_size_source.h"
#include "clips/layers/kvn_layer.h"
#include "clips/tracks/kvn_track.h"
#include "clips/tracks/kvn_trackmanager.h"
#include "media/textures/kvn_texture_pool.h"
#include "render/kvn_render.h"

namespace {

kvn_track* master_sources_track(const kvn_trackmanager& tracks, int track_number) {
    // Tested before the subtraction, because 0 - 1 cast to unsigned would be a huge index.
    if (track_number < 1) return nullptr;
    return tracks.get_track(static_cast<unsigned>(track_number - 1)).target();
}

kvn_layer* master_sources_layer(const kvn_trackmanager& tracks, int track_number, int layer_number) {
    kvn_track* track = master_sources_track(tracks, track_number);
    // Layer 0 gives null here, so has_layer is false and layer_opacity is 0 for it; only source()
    // reads 0 as the track.
    if (track == nullptr || layer_number < 1) return nullptr;
    return track->get_layer(static_cast<unsigned>(layer_number - 1)).target();
}

}  // namespace

kvn_keystone_master_content_sources::kvn_keystone_master_content_sources(kvn_render& render, kvn_trackmanager& tracks,
                                                                         kvn_render_size_source& size)
    : render_(render), tracks_(tracks), size_(size) {}

GLuint kvn_keystone_master_content_sources::master_output_texture() { return render_.get_output_texture_delayed(0); }

GLuint kvn_keystone_master_content_sources::mapped_output_texture() { return render_.get_output_texture(false); }

float kvn_keystone_master_content_sources::master_opacity() { return render_.get_opacity(); }

bool kvn_keystone_master_content_sources::has_track(int track_number) {
    return master_sources_track(tracks_, track_number) != nullptr;
}

bool kvn_keystone_master_content_sources::has_layer(int track_number, int layer_number) {
    return master_sources_layer(tracks_, track_number, layer_number) != nullptr;
}

kvn_previewable* kvn_keystone_master_content_sources::source(int track_number, int layer_number) const {
    // A null track converts to a null kvn_previewable, so callers need a single test for both
    // cases.
    if (layer_number == 0) return master_sources_track(tracks_, track_number);
    return master_sources_layer(tracks_, track_number, layer_number);
}

GLuint kvn_keystone_master_content_sources::preview_texture(int track_number, int layer_number) {
    kvn_previewable* found = source(track_number, layer_number);
    return found != nullptr ? found->get_preview_texture() : blacktex();
}

void kvn_keystone_master_content_sources::render_preview(int track_number, int layer_number) {
    kvn_previewable* found = source(track_number, layer_number);
    if (found == nullptr) return;
    found->update_preview(render_size(), true);
}

float kvn_keystone_master_content_sources::layer_opacity(int track_number, int layer_number) {
    const kvn_layer* layer = master_sources_layer(tracks_, track_number, layer_number);
    return layer == nullptr ? 0.0f : static_cast<float>(layer->get_opacity());
}

kvn_preview_size kvn_keystone_master_content_sources::render_size() {
    // Asked for at each call; no size is stored here that could go stale.
    const auto [width, height] = size_.render_size();
    return kvn_preview_size{width, height};
}
