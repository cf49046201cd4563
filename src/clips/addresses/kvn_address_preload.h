// kvn_address_preload: what the remote-control address grammar needs of a
// preload clip (implemented by the preload clip of the preload subsystem).
// Its named children ("trigger", "layernumber", ...) are reached through
// kvn_widget::get_child.
//
// Threads: GUI thread only.
#pragma once
#include "clips/addresses/kvn_address_layer.h"
#include "foundation/refs/kvn_wptr.h"
#include "widgets/kvn_widget.h"

class kvn_address_preload : public virtual kvn_widget {
public:
    // The layer that last received this preload, else its own layer
    // settings.
    virtual kvn_wptr<kvn_address_layer> get_layer() const = 0;
    // The preload's own layer settings.
    virtual kvn_wptr<kvn_address_layer> get_own_layer() const = 0;
};
