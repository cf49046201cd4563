// kvn_io_settings_command: the main frame's "Input and Output" settings
// command around the External IO dialog: it builds the dialog, fills the
// OSC page from the settings store, opens it at its stored place
// ("/dialogIO/" posx, posy) and shows it; only after OK it stores the
// dialog's place, then the OSC settings, and hands the send filter to the
// OSC object. Cancel, Escape and the close box store nothing. The IO map
// edits reach their receiver whatever the answer (the dialog's own
// business).
//
// The parts are the caller's and outlive the command. GUI thread only.
#pragma once

class kvn_IOdialog;
class kvn_config;
class kvn_io_receivers;
class kvn_modal_dialogs;
class kvn_osc;
class wxWindow;

class kvn_io_settings_command {
public:
    // osc: the OSC object, null while the program has none.
    kvn_io_settings_command(kvn_config& config, kvn_io_receivers& receivers, kvn_osc* osc, kvn_modal_dialogs& dialogs)
        : config_(config), receivers_(receivers), osc_(osc), dialogs_(dialogs) {}

    // Runs the command with parent as the dialog's parent; the code the
    // dialog ended with.
    int run(wxWindow* parent);

    // The OSC page's controls from the settings, in the settings table's
    // order; the filter text with the OSC object's filter as default.
    void load_osc_controls(kvn_IOdialog& dialog);
    // The OSC page's controls into the settings, in the table's write
    // order; the filter through the OSC object.
    void store_osc_controls(const kvn_IOdialog& dialog);

private:
    kvn_config& config_;
    kvn_io_receivers& receivers_;
    kvn_osc* osc_;
    kvn_modal_dialogs& dialogs_;
};
