// kvn_address_preloadbank: what the remote-control address grammar needs of
// the current preload bank (implemented by the preload bank of the preload
// subsystem).
//
// Remote input must not change the show: find_preload only looks. Unlike
// the bank's own place lookup, which enlarges the bank until the place
// exists, it never creates places, so an address such as
// "/kvn/fixture/65535/trigger" cannot double the bank.
//
// Threads: GUI thread only.
#pragma once
#include <cstdint>

#include "foundation/refs/kvn_wptr.h"
#include "widgets/addresses/kvn_address_preload.h"
#include "widgets/kvn_widget.h"

class kvn_address_preloadbank : public virtual kvn_widget {
public:
    // The number of places the current bank has now.
    virtual std::int32_t get_place_count() const = 0;
    // The preload at the place (from 0), with or without media (a remote
    // "file" or "load" may fill an empty place); empty below 0 or past the
    // bank's places. Creates nothing.
    virtual kvn_wptr<kvn_address_preload> find_preload(std::int32_t place) const = 0;
};
