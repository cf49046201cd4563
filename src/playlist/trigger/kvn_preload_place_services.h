// kvn_preload_place_services: what a cue grid needs of the current preload
// bank when patches and media files are dropped on its cells: free places
// to fill, a patch's clip read into a place, and the tracks the patch's
// clips go to. The composition implements it beside the playlist's other
// services.
//
// Threads: every call comes from the GUI thread, inside a drop.
#pragma once
#include <cstdint>

#include <wx/string.h>

class TiXmlElement;

class kvn_preload_place_services {
public:
    virtual ~kvn_preload_place_services() = default;

    // The 0-based index of the first free place of the bank (the bank grows
    // while none is free); -1 without a bank or when it is full.
    virtual std::int32_t find_free_place() = 0;
    // The patch's clip and layer elements are read into the preload at the
    // place, for the 1-based track and layer; false without a preload there.
    virtual bool load_patch_clip(std::int32_t place, const TiXmlElement& clip, const TiXmlElement& layer,
                                 std::int32_t track, std::int32_t layer_number) = 0;
    // The file is queued for the first free place (loaded later); that
    // place's 0-based index, or -1 (reported) when there is none.
    virtual std::int32_t assign_file_to_free_place(const wxString& file) = 0;
    // The active track's 0-based index and the number of tracks.
    virtual std::int32_t active_track_index() const = 0;
    virtual std::int32_t patch_track_count() const = 0;
};
