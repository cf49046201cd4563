// kvn_playlistcontainer_state: a snapshot of one cue grid for the
// playlist's undo history. It shares the very cells of the grid, so that
// an undo step brings back the same objects and a cell lives as long as a
// snapshot holds it.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include <wx/string.h>

#include "foundation/math/kvn_color.h"

class kvn_playlistitem;

struct kvn_playlistcontainer_state {
    std::vector<std::vector<std::shared_ptr<kvn_playlistitem>>> columns;  // columns of cues
    std::vector<wxString> cue_comments;
    std::vector<kvn_color> cue_colors;  // the comments' band colours
};
