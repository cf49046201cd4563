/*
 * Starts and ends the manager's life: it reads the shader snippets, builds the configured number
 * of tracks and gives them their opening values, and on destruction takes the tracks down again.
 * The steps run in that order because each track receives a reference to this manager, whose
 * snippets are loaded by then, and the start state needs the tracks to exist.
 */
#include "clips/tracks/kvn_trackmanager.h"
#include "clips/tracks/kvn_track_services.h"

#include <optional>

#include "clips/tracks/kvn_track.h"
#include "clips/tracks/kvn_track_snippets.h"
#include "foundation/config/kvn_config.h"
#include "foundation/config/kvn_settings.h"
#include "foundation/files/kvn_app_folders.h"
#include "foundation/report/kvn_report.h"
#include "foundation/report/kvn_translation.h"

kvn_trackmanager::kvn_trackmanager(kvn_track_services& track_services) : services(track_services) {
    const int count = services.config().get(kvn_settings::windows_misc_track_count);
    set_window_name(translate("Tracks"), self());
    for (const wxString& name : standard_wipe_mode_names()) translate(name);
    read_snippets();
    create_tracks(count);
    apply_start_state();
}

kvn_trackmanager::~kvn_trackmanager() {
    // The pair holds raw pointers to the tracks, so it is emptied before they are destroyed.
    crossfade_pair.clear();
    for (auto& track : tracks) track.destroy_target();
    tracks.clear();
}

void kvn_trackmanager::read_snippets() {
    // A failed read is reported but does not stop the start; the members just stay empty.
    if (std::optional<kvn_wipe_modes> wipes = read_wipe_modes(working_dir_path("layer-wipe-track/wipemodes.txt"))) {
        wipe_source = std::move(wipes->wipe_source);
        wipe_mode_names = std::move(wipes->wipe_mode_names);
    } else {
        KVN_ERROR(translate("Wipe modes file corrupt, please re-install"));
    }
    if (std::optional<kvn_layer_modes> modes = read_layer_modes(working_dir_path("layer-wipe-track/layermodes.txt"))) {
        layer_mode_code = std::move(modes->layer_mode_code);
        layer_mode_names = std::move(modes->layer_mode_names);
    } else {
        KVN_ERROR(translate("Layer modes file corrupt, please re-install"));
    }
}

void kvn_trackmanager::create_tracks(int count) {
    for (int i = 0; i < count; ++i) {
        // The list holds only kvn_wptr handles, so the track lives until the destructor calls
        // destroy_target on it.
        auto* track = new kvn_track(services, *this);
        tracks.emplace_back(track);
        track->set_address("/kvn/track/" + wxString::Format("%d", i + 1));
    }
}

void kvn_trackmanager::apply_start_state() {
    kvn_config& cfg = services.config();
    // In this mode every track opens at full value, and both the crossfade pair and the active
    // track's special treatment are skipped.
    if (cfg.get(kvn_settings::io_translate_active_to_fixture_mode)) {
        for (const auto& track : tracks) track->setValue(1.0f);
        return;
    }
    if (tracks.size() >= 2 && cfg.get(kvn_settings::windows_misc_crossfadeonstart)) {
        set_crossfade_member(tracks[1].get(), true);
        set_crossfade_member(tracks[0].get(), true);
    }
    // With no tracks there is no active one, and nothing is set.
    if (const kvn_wptr<kvn_track> active = get_active_track()) active->setValue(1.0f);
}
