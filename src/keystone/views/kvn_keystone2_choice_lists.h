// kvn_keystone2_choice_lists: the five lists the element panels offer:
// helper images, helper resolutions, tracks, layers and fade modes.
//
// The helper lists come from the PNG files under the keystone skin folder
// (subfolders searched, hidden files and folders skipped): the images are
// "Video" and each file's name cut before its first '.', the resolutions
// the name of each file's own folder; both sorted in code-unit order
// without duplicates ("Video" sorts among the names). The track and layer
// lists are "All Tracks" / "All Layers" followed by "Track 1".. and
// "Layer 1".. up to the counts; the fade modes "Fade to black" and "Fade
// to transparent" (index = the element's fade mode). Labels are
// translated.
//
// GUI thread only.
#pragma once
#include <cstdint>
#include <vector>

#include <wx/string.h>

struct kvn_keystone2_choice_lists {
    std::vector<wxString> helper_images;
    std::vector<wxString> helper_resolutions;
    std::vector<wxString> tracks;
    std::vector<wxString> layers;
    std::vector<wxString> fade_modes;

    // Builds the lists from a keystone skin folder (a missing folder gives
    // only "Video" and no resolution) and the track and layer counts.
    static kvn_keystone2_choice_lists build(const wxString& keystone_skin_folder, std::int32_t track_count,
                                            std::int32_t layer_count);
    // The lists of the run: the first call builds them from the folder
    // "skin/keystone" of the working folder and the counts given; every
    // later call returns them unchanged, whatever it passes.
    static const kvn_keystone2_choice_lists& load_skin_images(std::int32_t track_count, std::int32_t layer_count);
    // Forgets the lists of the run: the next load_skin_images builds them
    // anew. For tests, which change the working folder.
    static void forget_skin_images();
};
