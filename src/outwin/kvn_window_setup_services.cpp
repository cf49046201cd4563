/*
 * Holds the one program-wide set of window set-up services and hands out its members. A null
 * desktop or display library falls back to the system's own, while a null host throws.
 */
#include "outwin/kvn_window_setup_services.h"

#include <stdexcept>

namespace {
kvn_window_setup_services installed;
}  // namespace

void set_window_setup_services(const kvn_window_setup_services& services) { installed = services; }

const kvn_window_setup_services& window_setup_services() { return installed; }

kvn_output_window_host& setup_host() {
    if (!installed.host) throw std::logic_error("window set-up: no output window host installed");
    return *installed.host;
}

kvn_window_setup_desktop& setup_desktop() {
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid.
    static kvn_system_desktop system;
    return installed.desktop ? *installed.desktop : system;
}

kvn_adl_access& setup_adl() { return installed.adl ? *installed.adl : kvn_adl(); }
