/*
 * Holds the one installed route maker as an unowned pointer; current() throws while it is null, so
 * is_installed() can be asked first.
 */
#include "widgets/kvn_route_maker.h"

#include <stdexcept>

namespace {
kvn_route_maker* installed_maker = nullptr;  // GUI thread only
}  // namespace

kvn_route_maker& kvn_route_maker::current() {
    if (!installed_maker) throw std::logic_error("no route maker installed");
    return *installed_maker;
}

bool kvn_route_maker::is_installed() { return installed_maker != nullptr; }

void kvn_route_maker::install(kvn_route_maker* maker) { installed_maker = maker; }
