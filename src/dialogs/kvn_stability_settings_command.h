// kvn_stability_settings_command: the main frame's "Stability - Performance"
// command around kvn_dialogperfstab. It fills the dialog from the settings
// (a stored frame rate outside 1..240 shows at the nearer end), opens it at
// its stored place ("/dialogStability/" posx, posy; the main frame's place
// while Ctrl is held) and shows it. Only after OK it writes, in this order,
// the dialog's place, "/stability/" open_error_message_boxes,
// "/performance/" framerate and vsync, "/stability/" power_management,
// "/performance/" checkbox_optimize_ssd and prevent_queue_flood. Cancel,
// Escape and the close box write nothing. Applying vsync to the output
// windows is the caller's step after OK.
//
// GUI thread only.
#pragma once

class kvn_config;
class kvn_dialogperfstab;
class kvn_modal_dialogs;
class wxWindow;

class kvn_stability_settings_command {
public:
    kvn_stability_settings_command(kvn_config& config, kvn_modal_dialogs& dialogs)
        : config_(config), dialogs_(dialogs) {}

    // Runs the command with parent as the dialog's parent; the code the
    // dialog ended with.
    int run(wxWindow* parent);

    void load_controls(kvn_dialogperfstab& dialog);
    void store_controls(const kvn_dialogperfstab& dialog);

private:
    kvn_config& config_;
    kvn_modal_dialogs& dialogs_;
};
