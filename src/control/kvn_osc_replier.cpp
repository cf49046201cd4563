/*
 * Keeps one replier pointer for the program: install replaces it, current reads it.
 */
#include "control/kvn_osc_replier.h"

namespace {
kvn_osc_replier* installed_replier = nullptr;  // GUI thread only
}  // namespace

kvn_osc_replier* kvn_osc_replier::current() { return installed_replier; }

void kvn_osc_replier::install(kvn_osc_replier* replier) { installed_replier = replier; }
