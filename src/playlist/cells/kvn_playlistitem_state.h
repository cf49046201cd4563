// kvn_playlistitem_state: what every playlist cell keeps in its file and
// its undo history, whatever its kind.
#pragma once
#include <cstdint>

#include <wx/string.h>

#include "foundation/math/kvn_color.h"

struct kvn_playlistitem_state {
    std::int32_t Type = 0;
    kvn_color CellColor{0.45f, 0.45f, 0.45f, 1.0f};
    wxString CellText;  // empty: the kind's own label
    bool ActionSkipAlways = false;
    bool ActionSkipInRehearsal = false;
    bool ActionOnlyInRehearsal = false;
};

// Packed grid positions: the column in the low 32 bits, the cue in the high.
inline std::uint64_t kvn_pack_position(std::uint32_t column, std::uint32_t cue) {
    return (static_cast<std::uint64_t>(cue) << 32) | column;
}
inline std::uint32_t kvn_position_column(std::uint64_t position) { return static_cast<std::uint32_t>(position); }
inline std::uint32_t kvn_position_cue(std::uint64_t position) { return static_cast<std::uint32_t>(position >> 32); }
