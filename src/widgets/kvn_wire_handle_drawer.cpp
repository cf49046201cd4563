/*
 * Keeps the installed drawer in one file-local pointer, which install replaces and current
 * returns.
 */
#include "widgets/kvn_wire_handle_drawer.h"

namespace {
kvn_wire_handle_drawer* installed_drawer = nullptr;  // GUI thread only
}  // namespace

kvn_wire_handle_drawer* kvn_wire_handle_drawer::current() { return installed_drawer; }

// Takes no ownership and does not delete the previous drawer; null leaves none installed.
void kvn_wire_handle_drawer::install(kvn_wire_handle_drawer* drawer) { installed_drawer = drawer; }
