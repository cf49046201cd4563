// The output windows' part of the composition: it makes the output windows
// object with the program's services, the system's desktop and the
// system's display library, attaches it to the application, and hands it
// to the shell's output-window calls and to the keystone editor as its
// display targets; it takes all that back when it goes.
//
// GUI thread only.
#pragma once
#include "app/composition/kvn_app_output_window_services.h"
#include "outwin/kvn_adl_access.h"
#include "outwin/kvn_output_windows.h"
#include "outwin/kvn_window_setup_desktop.h"

class kvnApp;

class kvn_outwin_composition {
public:
    // The application outlives the composition.
    explicit kvn_outwin_composition(kvnApp& app);
    ~kvn_outwin_composition();
    kvn_outwin_composition(const kvn_outwin_composition&) = delete;
    kvn_outwin_composition& operator=(const kvn_outwin_composition&) = delete;

    kvn_output_windows& windows() { return windows_; }

private:
    kvnApp& app_;
    kvn_app_output_window_services services_;
    kvn_system_desktop desktop_;
    kvn_adl_access adl_;
    kvn_output_windows windows_;
};
