// kvn_screenshot_command: the main frame's "Make Screenshot". The first
// command of a run asks for the screenshot folder (starting in the one
// stored under "/render/" screenshot_directory); the chosen folder, with
// the path separator appended, becomes the master output's folder for the
// run and is stored for the next run's question. Cancel takes no picture
// and stores nothing. With a folder the master output saves its next frame
// there while virtual capture ("/media/virtual/" open) is on; otherwise the
// command reports C002.
//
// GUI thread only.
#pragma once
#include <wx/string.h>

class kvn_config;
class kvn_modal_dialogs;
class kvn_shell_services;
class wxWindow;

class kvn_screenshot_command {
public:
    kvn_screenshot_command(kvn_config& config, kvn_modal_dialogs& dialogs, kvn_shell_services& services)
        : config_(config), dialogs_(dialogs), services_(services) {}

    // Runs the command with parent as the folder chooser's parent.
    void run(wxWindow* parent);

    // folder with the platform's path separator at its end.
    static wxString with_separator(const wxString& folder);

private:
    // Asks for the folder; false when the chooser was cancelled.
    bool choose_directory(wxWindow* parent);

    kvn_config& config_;
    kvn_modal_dialogs& dialogs_;
    kvn_shell_services& services_;
};
