// kvn_address_set: what the remote-control address grammar needs of the set
// (implemented by the set of the preload subsystem). Its named children
// ("play", "next", ...) are reached through kvn_widget::get_child.
//
// Threads: GUI thread only.
#pragma once
#include <cstdint>

#include "foundation/refs/kvn_wptr.h"
#include "widgets/kvn_widget.h"

class kvn_address_set : public virtual kvn_widget {
public:
    // The patch at the index (from 0); empty below 0 or past the last patch.
    virtual kvn_wptr<kvn_widget> get_patch(std::int32_t index) const = 0;
};
