/*
 * Looks up the bank or the track manager through the composition at every call, so a replaced one
 * is picked up at once. Each lookup passes two null tests, one for the composition and one for the
 * object it holds, and a missing one gives a fallback value, not an error.
 */
#include "app/composition/kvn_app_preload_places.h"

#include "app/composition/kvn_composition.h"
#include "clips/tracks/kvn_trackmanager.h"
#include "foundation/system/kvn_shell_state.h"
#include "preload/kvn_preloadbank.h"
#include "preload/kvn_preloadclip.h"

std::int32_t kvn_app_preload_places::find_free_place() {
    kvn_preloadbank* bank = composition_ ? composition_->preload_wiring().bank() : nullptr;
    return bank ? bank->find_free_place() : -1;
}

bool kvn_app_preload_places::load_patch_clip(std::int32_t place, const TiXmlElement& clip, const TiXmlElement& layer,
                                             std::int32_t track, std::int32_t layer_number) {
    const kvn_preloadbank* bank = composition_ ? composition_->preload_wiring().bank() : nullptr;
    if (!bank) return false;
    const kvn_wptr<kvn_address_preload> found = bank->find_preload(place);
    // The cast gives null both for an empty pointer and for a preload of another kind, so one test
    // covers both.
    auto* preload = dynamic_cast<kvn_preloadclip*>(found.target());
    if (!preload) return false;
    preload->load_xml_parts(&clip, &layer, track, layer_number, static_cast<std::int32_t>(kvn_shell::engine_time_ms()));
    return true;
}

std::int32_t kvn_app_preload_places::assign_file_to_free_place(const wxString& file) {
    kvn_preloadbank* bank = composition_ ? composition_->preload_wiring().bank() : nullptr;
    return bank ? bank->queue_file_in_free_place(file) : -1;
}

std::int32_t kvn_app_preload_places::active_track_index() const {
    const kvn_trackmanager* tracks = composition_ ? composition_->track_manager() : nullptr;
    // Without tracks the answer is 0, as it is for track 0; patch_track_count, then also 0, tells
    // the two cases apart.
    return tracks ? tracks->active_track_index() : 0;
}

std::int32_t kvn_app_preload_places::patch_track_count() const {
    const kvn_trackmanager* tracks = composition_ ? composition_->track_manager() : nullptr;
    return tracks ? tracks->track_count() : 0;
}
