// The output windows' part of the composition: it makes the keystone
// editor, then the output windows object with the program's services, the
// system's desktop, the system's display library and the keystone editor's
// output proxies, attaches it to the application, and hands it to the
// shell's output-window calls and to the keystone editor as its display
// targets; it takes all that back when it goes.
//
// GUI thread only.
#pragma once
#include "app/composition/kvn_app_output_window_services.h"
#include "keystone/kvn_keystone2.h"
#include "outwin/kvn_adl_access.h"
#include "outwin/kvn_output_windows.h"
#include "outwin/kvn_window_setup_desktop.h"
#include "platform/kvn_adl_null_library.h"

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
    kvn_adl_null_library adl_library_;  // this system has no display library
    kvn_adl_access adl_;
    kvn_keystone2 keystone_;
    kvn_output_windows windows_;
};
