// kvn_playlistitem_trigger_calls: what a cue grid asks of a trigger cell
// (type code 1), the cell that plays a preload's clip on a layer. The grid
// recognises a trigger by its type code and this interface; a cell of code
// 1 without it counts as no trigger.
//
// GUI thread only.
#pragma once
#include <cstdint>

#include <wx/string.h>

#include "foundation/refs/kvn_wptr.h"

class kvn_layer;

class kvn_playlistitem_trigger_calls {
public:
    virtual ~kvn_playlistitem_trigger_calls() = default;

    // The layer that shows the trigger's clip; empty when none plays (the
    // layer has gone or was never made).
    virtual kvn_wptr<kvn_layer> get_layer() = 0;
    // In "manual, end clip" mode: the clip leaves its loop and plays to its
    // end, where the trigger plays the grid's next cue.
    virtual void play_next_at_clip_end() = 0;
    // The 1-based place of the preload the trigger plays (0: none).
    virtual std::int32_t get_preload_index() const = 0;
    // The trigger mode as shown, in the user-interface language.
    virtual wxString get_clip_trigger_mode() const = 0;
};
