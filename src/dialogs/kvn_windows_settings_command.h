// kvn_windows_settings_command: the main frame's "Windows - Misc" settings
// command around kvn_dialogwindows. It builds the dialog, fills it from the
// settings store (the "Window UI" fields from the main window's current
// position and outer size), opens it at its stored place ("/dialogWindows/"
// posx, posy; the main window's place while Ctrl is held) and shows it;
// only after OK it stores the dialog's place and every control, the main
// window's fields as the specified geometry (store_main_window_geometry,
// never the remembered "last" one). Cancel, Escape and the close box store
// nothing.
//
// The parts are the caller's and outlive the command. GUI thread only.
#pragma once
#include <wx/gdicmn.h>

class kvn_config;
class kvn_dialogwindows;
class kvn_modal_dialogs;
class kvn_windows_dialog_services;
class wxWindow;

class kvn_windows_settings_command {
public:
    kvn_windows_settings_command(kvn_config& config, kvn_modal_dialogs& dialogs, kvn_windows_dialog_services& services)
        : config_(config), dialogs_(dialogs), services_(services) {}

    // Runs the command with parent as the dialog's parent; main_window: the
    // main window's position and outer size in pixels. The code the dialog
    // ended with.
    int run(wxWindow* parent, const wxRect& main_window);

    // Every control from the settings, in the load order; then the
    // enabling of the main window and render size fields.
    void load_controls(kvn_dialogwindows& dialog, const wxRect& main_window);
    // Every control into the settings, in the write order.
    void store_controls(kvn_dialogwindows& dialog);

private:
    void load_output_controls(kvn_dialogwindows& dialog);
    void store_output_controls(kvn_dialogwindows& dialog);
    void load_misc_controls(kvn_dialogwindows& dialog);
    void load_layer_controls(kvn_dialogwindows& dialog);
    void store_startup_and_misc_controls(kvn_dialogwindows& dialog);
    void store_layer_and_track_controls(kvn_dialogwindows& dialog);

    kvn_config& config_;
    kvn_modal_dialogs& dialogs_;
    kvn_windows_dialog_services& services_;
};
