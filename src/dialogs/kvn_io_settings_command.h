// kvn_io_settings_command: the main frame's "Input and Output" settings
// command around the External IO dialog: it builds the dialog, fills the
// OSC and receiver pages from the settings store, opens it at its stored
// place ("/dialogIO/" posx, posy) and shows it; only after OK it stores the
// dialog's place, then the OSC settings (handing the send filter to the
// OSC object), then the receiver pages' settings. It reopens no receiver. Cancel, Escape and the close box store
// nothing. The IO map edits reach their receiver whatever the answer (the dialog's own business).
//
// The parts are the caller's and outlive the command. GUI thread only.
#pragma once
#include <utility>

#include "dialogs/kvn_io_dialog_devices.h"

class kvn_IOdialog;
class kvn_config;
class kvn_io_receivers;
class kvn_modal_dialogs;
class kvn_osc;
class wxWindow;

class kvn_io_settings_command {
public:
    // osc: the OSC object, null while the program has none.
    kvn_io_settings_command(kvn_config& config, kvn_io_receivers& receivers, kvn_osc* osc, kvn_modal_dialogs& dialogs,
                            kvn_io_dialog_devices devices = {})
        : config_(config), receivers_(receivers), osc_(osc), dialogs_(dialogs), devices_(std::move(devices)) {}

    // Runs the command with parent as the dialog's parent; the code the
    // dialog ended with.
    int run(wxWindow* parent);

    // The OSC page's controls from the settings, in the settings table's
    // order; the filter text with the OSC object's filter as default.
    void load_osc_controls(kvn_IOdialog& dialog);
    // The OSC page's controls into the settings, in the table's write
    // order; the filter through the OSC object.
    void store_osc_controls(const kvn_IOdialog& dialog);
    // The receiver pages' stored controls from the settings; the network
    // card list selects the stored card ignoring case, the MIDI list the
    // stored device names (exact case).
    void load_receiver_controls(kvn_IOdialog& dialog);
    // The receiver pages' stored controls into the settings, in the
    // table's write order; the network card list writes its selected text
    // (empty without one), the MIDI list its selected names in list order.
    void store_receiver_controls(const kvn_IOdialog& dialog);

private:
    void load_midi_and_audio_controls(kvn_IOdialog& dialog);
    void store_midi_and_audio_controls(const kvn_IOdialog& dialog);

    kvn_config& config_;
    kvn_io_receivers& receivers_;
    kvn_osc* osc_;
    kvn_modal_dialogs& dialogs_;
    kvn_io_dialog_devices devices_;
};
