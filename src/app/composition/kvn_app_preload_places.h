// kvn_app_preload_places: the program's answers to a cue grid that fills
// preload places from patches and media files dropped on its cells: the
// composition's current preload bank and track manager.
//
// GUI thread only.
#pragma once
#include "playlist/trigger/kvn_preload_place_services.h"

class kvn_composition;

class kvn_app_preload_places : public kvn_preload_place_services {
public:
    // The composition (null: no bank, no tracks) outlives this object.
    explicit kvn_app_preload_places(kvn_composition* composition) : composition_(composition) {}

    std::int32_t find_free_place() override;
    bool load_patch_clip(std::int32_t place, const TiXmlElement& clip, const TiXmlElement& layer, std::int32_t track,
                         std::int32_t layer_number) override;
    std::int32_t assign_file_to_free_place(const wxString& file) override;
    std::int32_t active_track_index() const override;
    std::int32_t patch_track_count() const override;

private:
    kvn_composition* composition_;
};
