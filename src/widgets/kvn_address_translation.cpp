/*
 * Tests an address against the two prefixes in turn and, at a match, reads the setting before
 * working out the fixture number. With the setting off, the managers in the show are not touched.
 */
#include "widgets/kvn_address_translation.h"

#include <array>
#include <cstdint>

#include "foundation/config/kvn_config.h"

namespace {

constexpr std::array<const char*, 2> active_prefixes{"/kvn/track/active/layer/active/", "/kvn/fixture/active/"};

bool translation_enabled() {
    kvn_config_ref config;
    return config->get(kvn_settings::io_translate_active_to_fixture_mode);
}

std::uint32_t active_fixture_number(const kvn_address_show& show) {
    const kvn_address_trackmanager& tracks = *show.trackmanager;
    const std::int32_t track_index = tracks.get_active_track_index();
    const std::int32_t selected = tracks.get_selected_layer_index_of(tracks.get_track_widget(track_index));
    // Both indices count from 0, fixtures from 1: track index 2, 4 layers per track and selected
    // layer 1 give 2 x 4 + 1 + 1 = 10.
    return static_cast<std::uint32_t>(track_index * show.layermanager->get_layers_per_track() + selected + 1);
}

}  // namespace

wxString translate_active_address(const wxString& address, const kvn_address_show& show) {
    for (const char* prefix : active_prefixes) {
        if (!address.StartsWith(prefix)) continue;
        if (!translation_enabled()) return address;
        wxString translated = address;
        translated.Replace(prefix, wxString::Format("/kvn/fixture/%u/layer/", active_fixture_number(show)));
        return translated;
    }
    return address;
}
