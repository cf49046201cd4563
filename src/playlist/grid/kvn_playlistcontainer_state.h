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
    // The selected cells' positions, in the order of selecting, and the
    // last selected cell's; none: no_position.
    std::vector<std::uint64_t> selected_positions;
    std::uint64_t last_selected_position = no_position;

    static constexpr std::uint64_t no_position = 0xFFFFFFDFFFFFFFDFull;  // (-33, -33)
};
