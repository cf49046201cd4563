// kvn_address_clip: what the remote-control address grammar needs of a clip
// (implemented by the clip of the clips subsystem).
//
// Effect slots count from 0 here; addresses count them from 1. The effect
// operations may make the clip's effect slots on first use (a clip whose
// panel was never drawn has them all the same); nothing else is created.
//
// Threads: GUI thread only (address resolution runs there).
#pragma once
#include <cstdint>

#include "foundation/refs/kvn_wptr.h"
#include "widgets/kvn_widget.h"

class kvn_address_clip : public virtual kvn_widget {
public:
    // The number of effect slots of the clip.
    virtual std::int32_t get_effect_slot_count() = 0;
    // The selected slot, or -1 when none is selected.
    virtual std::int32_t get_selected_effect_slot() = 0;
    // The effect in the slot; empty for a slot that does not exist or holds
    // no effect.
    virtual kvn_wptr<kvn_widget> get_effect(std::int32_t slot) = 0;
    // Parameter widget index (from 0) of the effect in the slot, for this
    // clip; empty past the effect's last parameter or for an empty slot.
    virtual kvn_wptr<kvn_widget> get_effect_param_widget(std::int32_t slot, std::int32_t index) = 0;
    // Colour control index (from 0) of the effect in the slot, for this
    // clip; empty when there is no such control.
    virtual kvn_wptr<kvn_widget> get_effect_color_widget(std::int32_t slot, std::int32_t index) = 0;
    // Audio output channel index (from 0); empty when the clip has none.
    virtual kvn_wptr<kvn_widget> get_output_channel(std::int32_t index) const = 0;
};
