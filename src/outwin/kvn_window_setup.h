// The window set-up: which output windows the program opens, where they sit
// on the desktop and, optionally, where the monitors sit and which
// resolution they run. A set-up is a TSOGeneralInfo element
// (kvn_window_setup_xml.h); it lives in the configuration store under
// "/windows/tessarowindowsetup2" (the system default), in set-up files
// (kvn_window_setup_file.h) and inside keystone files, and the program keeps
// one current set-up document.
//
// Start-up calls kvn_create_output_windows; the keystone editor's
// "Create/Load/Save" panel calls the commands below, and the keystone file
// uses kvn_window_setup_to_xml and kvn_apply_window_setup.
//
// GUI thread only. The output windows, desktop and display library come
// from kvn_window_setup_services.h.
#pragma once
#include <wx/string.h>

#include <tinyxml.h>

// The current set-up document: empty until start-up creates the output
// windows, then holding one TSOGeneralInfo.
TiXmlDocument& kvn_current_window_setup();

// Start-up: opens the display library (S004 when that fails), builds the
// set-up and creates its output window. The set-up's monitors wait for
// kvn_apply_startup_monitors: no question is asked before the main frame
// is shown.
void kvn_create_output_windows();

// After start-up, over the shown main frame: applies the monitors of the
// current set-up when it holds any and the operator agrees.
void kvn_apply_startup_monitors();

// Fills the current set-up document when it is still empty, from the
// configuration store or else with the default set-up (not stored), and
// returns a copy of it.
TiXmlDocument kvn_create_output_windows_from_settings();

// The default set-up: one window from "/windows/out/" posX, posY, sizeX, sizeY.
TiXmlElement kvn_default_window_setup();

// A TSOGeneralInfo element of the open output windows; with monitors, one
// TSOMonitor per monitor other than the primary one.
TiXmlElement kvn_window_setup_to_xml(bool include_monitors);

// Replaces the output windows by those of the document: the new windows
// exist before the old ones go.
void kvn_apply_window_setup(const TiXmlDocument& document);

// "Save as system default": stores the open windows' set-up in the
// configuration store.
void kvn_store_window_setup(bool include_monitors);
// "Load system default": applies the stored set-up, when there is one.
void kvn_restore_window_setup();
// "Save to file" and "Load from file", each through the file dialog.
void kvn_save_window_setup_file(bool include_monitors);
void kvn_load_window_setup_file();
// "Create Output Window": one more window from the "/windows/out/" settings.
void kvn_single_output_window_geometry();

// Shows the problems of the set-up (if any), makes it the current set-up
// and stores it in the configuration store; creates no window.
void kvn_accept_window_setup(const TiXmlDocument& document);

// The problems of a set-up against the desktop, one line each; empty when
// there are none.
wxString kvn_check_window_setup(const TiXmlDocument& document);
