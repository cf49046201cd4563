// kvn_address_translation_source: what the fixture translation of
// remote-control addresses (control/kvn_address_translation.h) asks of the
// show: the number of the fixture that the active layer is. The folder that
// numbers the fixtures implements it and enters the object into the widget
// registry (kvn_widgetregistry::enter_translation_source).
//
// Threads: GUI thread only.
#pragma once
#include <cstdint>

#include "widgets/kvn_widget.h"

class kvn_address_translation_source : public virtual kvn_widget {
public:
    // Throws std::runtime_error "Null pointer" when there is no active
    // layer to number.
    virtual std::uint32_t active_fixture_number() const = 0;
};
