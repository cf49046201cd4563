// kvn_address_layermanager: what the remote-control address grammar needs of
// the layer manager (implemented by the layer manager of the clips
// subsystem): the number of layers every track has, which numbers the
// fixtures track after track.
//
// Threads: GUI thread only.
#pragma once
#include <cstdint>

#include "widgets/kvn_widget.h"

class kvn_address_layermanager : public virtual kvn_widget {
public:
    virtual std::int32_t get_layers_per_track() const = 0;
};
