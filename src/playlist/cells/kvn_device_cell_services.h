// kvn_device_cell_services: what the device-command cells (Load Keystone,
// DMX, OSC, PJLink and MIDI Command) reach of the program around the
// playlist: the show's project paths and the keystone editor, the
// control-input receivers that send DMX and MIDI, the OSC sender and the
// projector-link workers.
//
// Threads: every call comes from the GUI thread.
#pragma once
#include <wx/string.h>

class kvn_io_receivers;
class kvn_osc_sender;
class kvn_pjlink_workers;

class kvn_device_cell_services {
public:
    virtual ~kvn_device_cell_services() = default;

    // A path of an existing file inside the project folder relative to it;
    // any other path as it is.
    virtual wxString make_path_relative(const wxString& path) = 0;
    // A stored path resolved against the project folder when the file lies
    // there; else the path as stored.
    virtual wxString resolve_project_path(const wxString& path) = 0;
    // Loads the keystone file into the keystone editor, which replaces the
    // mapping; the editor reports what fails. Nothing without an editor.
    virtual void load_keystone_file(const wxString& path) = 0;

    // The receivers that send DMX ("dmx") and MIDI ("midi"), or null while
    // there are none.
    virtual kvn_io_receivers* io_receivers() = 0;
    // The OSC object's sender, or null while there is no OSC object.
    virtual kvn_osc_sender* osc_sender() = 0;
    // The workers that switch projectors; they live as long as the
    // services.
    virtual kvn_pjlink_workers& pjlink_workers() = 0;
};
