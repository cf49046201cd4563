// What the window settings dialog needs from the parts above it: the
// displays, the layer mode names, the running output window and the
// dome-projection wizard. The composition implements it; tests hand fakes.
//
// Every member is called on the GUI thread, from the dialog's construction
// or its handlers; all are required.
#pragma once
#include <string>
#include <vector>

#include <wx/gdicmn.h>

#include "foundation/desktop/kvn_monitor_info.h"

class wxWindow;

class kvn_windows_dialog_services {
public:
    virtual ~kvn_windows_dialog_services() = default;

    // The displays as enumerate_monitors gives them, counted again on
    // every call.
    virtual std::vector<kvn_monitor_info> monitors() = 0;
    // The track manager's layer mode names, in order (empty without one).
    virtual std::vector<std::string> layer_mode_names() = 0;
    // Moves the first output window to the geometry's position keeping its
    // size, then sets its inner size; false when no output window is open.
    virtual bool apply_output_geometry(const wxRect& geometry) = 0;
    // Runs the dome-projection import wizard modally over parent; true
    // when it has ended.
    virtual bool run_domeprojection_wizard(wxWindow* parent) = 0;
};
