/*
 * Loads a patch onto the tracks and stores tracks into a patch. Both walk downwards from a start
 * track and wrap round at the first: loading starts at the given track, storing at the active one.
 * With the same number of tracks, loading onto the track that was active when storing therefore
 * puts each part back where it came from.
 */
#include <tinyxml.h>

#include <exception>
#include <memory>

#include "clips/tracks/kvn_track.h"
#include "clips/tracks/kvn_track_patch.h"
#include "clips/tracks/kvn_track_services.h"
#include "clips/tracks/kvn_trackmanager.h"
#include "foundation/report/kvn_report.h"
#include "foundation/system/kvn_shell_state.h"
#include "widgets/addresses/kvn_widgetregistry.h"
#include "widgets/kvn_value_fade.h"

namespace {

// index modulo count, taken into 0 .. count - 1 (0 without tracks).
int track_wrapped_index(int index, int count) { return count > 0 ? ((index % count) + count) % count : 0; }

}  // namespace

void kvn_trackmanager::load_patch(const kvn_wptr<kvn_track_patch>& patch, const kvn_wptr<kvn_track>& track) {
    if (!patch || !track) return;
    try {
        if (auto* registry = services.registry()) registry->drop_target = {};
        const std::unique_ptr<TiXmlElement> element = patch->get_xml_copy();
        // Another root element ends the load before a track is changed.
        if (!element || element->ValueStr() != "KovantaPatch_V2_0") return;
        const wxString fade_in_mode = patch->get_fade_in_mode();
        const bool force_fade_mode = patch->get_force_use_patch_fade_mode();
        const int fade_in_time = patch->get_fade_in_time();
        const bool keep_running = patch->is_keep_running();
        const int e = index_of_track(track.target());
        int j = 0;
        for (const TiXmlElement* child = element->FirstChildElement("Track"); child;
             child = child->NextSiblingElement("Track"), ++j) {
            // With 4 tracks and e = 1, the elements go to tracks 1, 0, 3, 2; a fifth would land on
            // 1 again.
            kvn_track& target = *get_track(static_cast<unsigned>(track_wrapped_index(e - j, track_count())));
            target.load_patch_xml(patch, *child, kvn_shell::engine_time_ms());
            if (keep_running) continue;
            if (force_fade_mode) target.set_fade_mode(fade_in_mode);
            // Times of 10 or less start no fade and leave the value as loading left it.
            if (fade_in_time > 10) {
                target.setValue(0.0f);
                target.get_value_fade().start(static_cast<double>(kvn_shell::engine_time_ms()), 0.0, 1.0, fade_in_time,
                                              1.0, kvn_fade_kind::linear_to_rate);
            }
        }
        services.set_current_patch(patch);
        update_tracks();
        services.request_composition_rebuild();
    } catch (const std::exception&) {
        // After an exception in the loop, tracks already loaded keep their new content, and the
        // current patch is not set.
        KVN_ERROR("track cannot load patch");
    }
}

void kvn_trackmanager::store_tracks_into_patch(const kvn_wptr<kvn_track_patch>& patch, int count) {
    const int active = active_track_index();
    for (int i = 0; i < count; ++i) {
        kvn_track& track = *get_track(static_cast<unsigned>(track_wrapped_index(active - i, track_count())));
        track.store_into_patch(patch);
        track.copy_preview_into_patch(patch, i, count);
    }
}
