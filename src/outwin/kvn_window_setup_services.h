// What the window set-up works with: the output windows (host), the desktop
// and the display library's answers. The program installs its output
// window host at start-up and keeps the monitor layer and the system's
// display library; tests install fakes and put the previous services back
// afterwards.
//
// GUI thread only.
#pragma once
#include "outwin/kvn_adl_access.h"
#include "outwin/kvn_output_window_host.h"
#include "outwin/kvn_window_setup_desktop.h"

struct kvn_window_setup_services {
    kvn_output_window_host* host = nullptr;       // null until installed
    kvn_window_setup_desktop* desktop = nullptr;  // null: the monitor layer
    kvn_adl_access* adl = nullptr;                // null: the system's display library (kvn_adl)
};

// Installs services; the caller keeps ownership and installs the previous
// ones (window_setup_services()) back before its objects go.
void set_window_setup_services(const kvn_window_setup_services& services);
const kvn_window_setup_services& window_setup_services();

// The members in use. setup_host throws std::logic_error while no host is
// installed.
kvn_output_window_host& setup_host();
kvn_window_setup_desktop& setup_desktop();
kvn_adl_access& setup_adl();
