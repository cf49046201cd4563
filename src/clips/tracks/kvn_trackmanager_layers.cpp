/*
 * Hands clip and layer operations on to the tracks. Calls meant for the active track go through
 * required_active_track, which dereferences it, so an active track must exist before they are
 * made. The last three methods take a track as a plain widget and cast it back, answering with 0,
 * -1 or an empty pointer when the widget is of another kind.
 */
#include "clips/layers/kvn_layer.h"
#include "clips/layers/kvn_layermanager.h"
#include "clips/tracks/kvn_track.h"
#include "clips/tracks/kvn_track_services.h"
#include "clips/tracks/kvn_trackmanager.h"
#include "foundation/system/kvn_no_index.h"
#include "foundation/system/kvn_shell_state.h"

kvn_track& kvn_trackmanager::required_active_track() const { return *get_active_track(); }

kvn_wptr<kvn_layer> kvn_trackmanager::place_clip(const kvn_wptr<kvn_clip>& clip, int track_index, int layer_index) {
    // The check for kvn_no_index comes first and picks the active track. Any other negative index
    // gives an empty pointer instead of being cast, which would turn it into a huge unsigned
    // index.
    const kvn_wptr<kvn_track> track =
        track_index == kvn_no_index
            ? get_active_track()
            : (track_index < 0 ? kvn_wptr<kvn_track>{} : get_track(static_cast<unsigned>(track_index)));
    if (!track) return {};
    // Done before placing, so the track becomes active whatever place_clip returns.
    set_active_track(track);
    return track->place_clip(clip, layer_index);
}

bool kvn_trackmanager::remove_layer(const kvn_wptr<kvn_layer>& layer) {
    // The active track is asked first; the search through all tracks runs only when it did not
    // remove the layer, and stops at the first track that did.
    if (required_active_track().remove_layer(layer)) return true;
    for (const auto& track : tracks) {
        if (track->remove_layer(layer)) return true;
    }
    return false;
}

bool kvn_trackmanager::remove_layer_at(int layer_index) { return required_active_track().remove_layer_at(layer_index); }

bool kvn_trackmanager::remove_layer_from_active_track(const kvn_wptr<kvn_layer>& layer) {
    return required_active_track().release_layer(layer);
}

bool kvn_trackmanager::release_track_layer(const kvn_wptr<kvn_track>& track, const kvn_wptr<kvn_layer>& layer) {
    if (!track || !layer) return false;
    return track->release_layer(layer);
}

void kvn_trackmanager::clear_active_track() { required_active_track().clear_layers(); }

kvn_wptr<kvn_layer> kvn_trackmanager::get_layer(int layer_index) const {
    return required_active_track().get_layer(static_cast<unsigned>(layer_index));
}

kvn_wptr<kvn_layer> kvn_trackmanager::get_selected_layer() const {
    return required_active_track().get_selected_layer();
}

int kvn_trackmanager::selected_layer_index() const { return required_active_track().get_selected_layer_index(); }

void kvn_trackmanager::select_layer(int layer_index) { required_active_track().select_layer(layer_index); }

void kvn_trackmanager::select_layer_on_all_tracks(int layer_index) {
    for (const auto& track : tracks) track->select_layer(layer_index);
}

void kvn_trackmanager::move_layer(int from, int to) {
    kvn_track& track = required_active_track();
    // Must precede the casts: -1 would become 4294967295.
    if (from < 0 || to < 0) return;
    track.move_layer(static_cast<unsigned>(from), static_cast<unsigned>(to));
}

int kvn_trackmanager::used_layer_count() const {
    const kvn_track& track = required_active_track();
    int used = 0;
    // Counts the slots where get_layer gives a layer, so empty slots between used ones do not
    // matter.
    for (int i = 0; i < kvn_layermanager::layer_count(); ++i) used += track.get_layer(static_cast<unsigned>(i)) ? 1 : 0;
    return used;
}

int kvn_trackmanager::free_layer_count() const { return kvn_layermanager::layer_count() - used_layer_count(); }

void kvn_trackmanager::mark_track_changed(kvn_track* track) {
    // Tested before services or the track is touched, so a change during shutdown requests
    // nothing.
    if (kvn_shell::is_shutting_down() || !track) return;
    services.request_state_update();
    track->request_compile();
}

void kvn_trackmanager::update_tracks() {
    for (const auto& track : tracks) track->request_compile();
}

std::int32_t kvn_trackmanager::get_layer_count_of(const kvn_wptr<kvn_widget>& track) const {
    const kvn_widget* widget = track.get();
    const auto* t = dynamic_cast<const kvn_track*>(widget);
    return t ? t->slot_count() : 0;
}

std::int32_t kvn_trackmanager::get_selected_layer_index_of(const kvn_wptr<kvn_widget>& track) const {
    const auto* t = dynamic_cast<const kvn_track*>(track.get());
    if (!t) return -1;
    const int selected = t->get_selected_layer_index();
    // Folds every negative index into -1, the same answer as for a widget that is not a track.
    return selected < 0 ? -1 : selected;
}

kvn_wptr<kvn_address_layer> kvn_trackmanager::get_layer_of(const kvn_wptr<kvn_widget>& track,
                                                           std::int32_t index) const {
    const auto* t = dynamic_cast<const kvn_track*>(track.get());
    if (!t || index < 0) return {};
    return t->get_layer(static_cast<unsigned>(index));
}
