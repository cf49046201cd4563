// kvn_preload_trigger_cells: the playlist's Clip Trigger cells as the
// preloads canvas sees them when places are renumbered: the live cells of
// the active grid, each naming a preload by its 1-based place number, and
// the playlist's own undo step. The playlist implements it; without a
// playlist there are no cells.
//
// GUI thread only.
#pragma once
#include <cstdint>

class kvn_preload_trigger_cells {
public:
    virtual ~kvn_preload_trigger_cells() = default;
    // The number of live Clip Trigger cells of the active grid; cells are
    // then named by their position, 0 to count - 1.
    virtual std::int32_t clip_trigger_cell_count() = 0;
    // The cell's 1-based place number.
    virtual std::int32_t preload_number(std::int32_t cell) = 0;
    virtual void set_preload_number(std::int32_t cell, std::int32_t number) = 0;
    // Records the playlist as one undo step.
    virtual void push_playlist_undo_state() = 0;
};
