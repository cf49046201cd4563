// kvn_playlistitem_jump_calls: what the other cells ask of a condition
// cell, the cell that moves the cue pointer when its condition holds. A
// Clip Trigger's cue exit looks below itself for the next trigger and stops
// at a condition that jumps back to it or above it.
//
// GUI thread only.
#pragma once
#include <cstdint>

class kvn_playlistitem_jump_calls {
public:
    virtual ~kvn_playlistitem_jump_calls() = default;

    // The cue the cell jumps to; -33 when its target cannot be found.
    virtual std::int32_t get_jump_target() const = 0;
};
