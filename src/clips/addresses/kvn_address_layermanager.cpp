/*
 * Enters the layer manager into the registry and numbers the active track's selected layer as a
 * fixture.
 */
#include "clips/addresses/kvn_address_layermanager.h"

#include "widgets/addresses/kvn_widgetregistry.h"

void kvn_address_layermanager::enter_addresses(kvn_widgetregistry& registry) {
    registry.enter_show_object("/kvn/layermanager", self());
    registry.enter_translation_source(kvn_wptr<kvn_address_translation_source>(this));
}

std::uint32_t kvn_address_layermanager::active_fixture_number() const {
    const kvn_address_trackmanager& tracks = get_address_tracks();
    const std::int32_t track_index = tracks.get_active_track_index();
    const std::int32_t selected = tracks.get_selected_layer_index_of(tracks.get_track_widget(track_index));
    // With 4 layers per track, active track index 2 and selected layer index 1, this gives 2 * 4 +
    // 1 + 1 = 10.
    return static_cast<std::uint32_t>(track_index * get_layers_per_track() + selected + 1);
}
