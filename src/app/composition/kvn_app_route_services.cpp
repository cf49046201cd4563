/*
 * Looks up input values for routes by turning a device into a receiver name and asking the
 * receiver list, and keeps its own route maker in the application context from construction to
 * destruction.
 */
#include "app/composition/kvn_app_route_services.h"

#include "io/kvn_io_receivers.h"
#include "io/kvn_iobase.h"
#include "widgets/kvn_app_context.h"

namespace {

const char* receiver_name(kvn_route_services::device receiver) {
    switch (receiver) {
        case kvn_route_services::device::midi: return "midi";
        case kvn_route_services::device::keyboard: return "keyboard";
        case kvn_route_services::device::wii: return "wii";
        case kvn_route_services::device::dmx: return "dmx";
    }
    return "";
}

}  // namespace

// The maker_ member is declared before replaced_maker_, so it is fully built when its address goes
// into the slot. The former occupant is kept for the destructor.
kvn_app_route_services::kvn_app_route_services(kvn_io_receivers& receivers, kvn_config& config,
                                               std::function<bool()> live_editor_shown)
    : receivers_(receivers),
      config_(config),
      live_editor_shown_(std::move(live_editor_shown)),
      replaced_maker_(kvn_app_context::current().install(&maker_)) {}

// Runs before maker_ is destroyed, so the slot does not keep a pointer to a dead maker.
kvn_app_route_services::~kvn_app_route_services() { kvn_app_context::current().install(replaced_maker_); }

// The receiver is looked up on each call, so one that joins the list later is found; no_value
// means the list has none of that name.
float kvn_app_route_services::last_value(device receiver, std::int32_t keyA, std::int32_t keyB) const {
    const kvn_iobase* found = receivers_.find(receiver_name(receiver));
    return found ? found->get_last_value(keyA, keyB) : no_value;
}

// The first test matters because calling an empty std::function throws; without a callback the
// answer is false.
bool kvn_app_route_services::wires_may_show() const { return live_editor_shown_ && live_editor_shown_(); }
