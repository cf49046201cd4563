// kvn_address_layer: what the remote-control address grammar needs of a
// layer (implemented by the layer of the clips subsystem and by a preload's
// own layer settings).
//
// Threads: GUI thread only.
#pragma once
#include "clips/addresses/kvn_address_clip.h"
#include "foundation/refs/kvn_wptr.h"
#include "widgets/kvn_widget.h"

class kvn_address_layer : public virtual kvn_widget {
public:
    // The clip the layer holds now; empty when it holds none.
    virtual kvn_wptr<kvn_address_clip> get_current_clip() const = 0;
};
