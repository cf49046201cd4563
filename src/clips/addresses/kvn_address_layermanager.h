// kvn_address_layermanager: the layer manager as the remote-control
// addresses see it (implemented by the layer manager of the clips
// subsystem): the number of layers every track has, which numbers the
// fixtures track after track, so that the manager is the source of the
// fixture translation (fixture = active track index x layers per track +
// selected layer index + 1).
//
// Threads: GUI thread only.
#pragma once
#include <cstdint>

#include "clips/addresses/kvn_address_trackmanager.h"
#include "widgets/addresses/kvn_address_translation_source.h"
#include "widgets/kvn_widget.h"

class kvn_widgetregistry;

class kvn_address_layermanager : public kvn_address_translation_source {
public:
    virtual std::int32_t get_layers_per_track() const = 0;
    // The tracks whose layers the manager numbers.
    virtual const kvn_address_trackmanager& get_address_tracks() const = 0;

    // Enters the manager into the registry: "/kvn/layermanager" names it
    // and it is the source of the fixture translation.
    void enter_addresses(kvn_widgetregistry& registry);

    // Throws std::runtime_error "Null pointer" when no track is active.
    std::uint32_t active_fixture_number() const override;
};
