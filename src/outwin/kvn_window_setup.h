// kvn_window_setup: which output windows the program opens, where they sit
// on the desktop and, optionally, where the monitors sit and which
// resolution they run. A set-up is a TSOGeneralInfo element
// (kvn_window_setup_xml.h); it lives in the configuration store under
// "/windows/tessarowindowsetup2" (the system default), in set-up files
// (kvn_window_setup_file.h) and inside keystone files, and the window
// set-up keeps one current set-up document.
//
// Start-up calls create_output_windows; the keystone editor's
// "Create/Load/Save" panel calls the commands below, and the keystone file
// uses window_setup_to_xml and apply_window_setup.
//
// It works on the output windows through a host, on the desktop and on the
// display library's answers, all given by its owner and outliving it.
//
// GUI thread only.
#pragma once
#include <wx/string.h>

#include <tinyxml.h>

class kvn_adl_access;
class kvn_config;
class kvn_modal_dialogs;
class kvn_output_window_host;
class kvn_window_setup_desktop;

class kvn_window_setup {
public:
    // All outlive the set-up: the settings store keeps the set-up, the
    // modal dialogs ask the operator.
    kvn_window_setup(kvn_output_window_host& host, kvn_window_setup_desktop& desktop, kvn_adl_access& adl,
                     kvn_config& config, kvn_modal_dialogs& dialogs);
    kvn_window_setup(const kvn_window_setup&) = delete;
    kvn_window_setup& operator=(const kvn_window_setup&) = delete;

    // The current set-up document: empty until start-up creates the output
    // windows, then holding one TSOGeneralInfo.
    TiXmlDocument& current() { return current_; }
    // The dialogs the set-up and its file ask the operator with.
    kvn_modal_dialogs& dialogs() { return dialogs_; }
    kvn_config& config() { return config_; }

    // Start-up: opens the display library (S004 when that fails), builds
    // the set-up and creates its output window. The set-up's monitors wait
    // for apply_startup_monitors: no question is asked before the main
    // frame is shown.
    void create_output_windows();

    // After start-up, over the shown main frame: applies the monitors of
    // the current set-up when it holds any and the operator agrees.
    void apply_startup_monitors();

    // Fills the current set-up document when it is still empty, from the
    // configuration store or else with the default set-up (not stored),
    // and returns a copy of it.
    TiXmlDocument create_output_windows_from_settings();

    // A TSOGeneralInfo element of the open output windows; with monitors,
    // one TSOMonitor per monitor other than the primary one.
    TiXmlElement window_setup_to_xml(bool include_monitors);

    // Replaces the output windows by those of the document: the new
    // windows exist before the old ones go.
    void apply_window_setup(const TiXmlDocument& document);

    // "Save as system default": stores the open windows' set-up in the
    // configuration store.
    void store_window_setup(bool include_monitors);
    // "Load system default": applies the stored set-up, when there is one.
    void restore_window_setup();
    // "Save to file" and "Load from file", each through the file dialog.
    void save_window_setup_file(bool include_monitors);
    void load_window_setup_file();
    // "Create Output Window": one more window from the "/windows/out/"
    // settings.
    void single_output_window_geometry();

    // Shows the problems of the set-up (if any), makes it the current
    // set-up and stores it in the configuration store; creates no window.
    void accept_window_setup(const TiXmlDocument& document);

    // The problems of a set-up against the desktop, one line each; empty
    // when there are none.
    wxString check_window_setup(const TiXmlDocument& document);

private:
    // Whether xml_to_outputwindows also applies the set-up's monitors.
    enum class monitors { apply, leave };

    // Creates the output window of the set-up (at most one: a window in
    // the host's list ends the walk over the window elements) and, when
    // the set-up holds monitors, with_monitors is apply and the operator
    // agrees, applies them. Sets the set-up render size. The callers start
    // with an empty list.
    void xml_to_outputwindows(const TiXmlDocument& document, monitors with_monitors);
    void create_windows(const TiXmlElement& general);
    int decide_directgma();
    void apply_monitors(const TiXmlElement& general);
    void fill_current(const TiXmlElement& element);

    kvn_output_window_host& host_;
    kvn_window_setup_desktop& desktop_;
    kvn_adl_access& adl_;
    kvn_config& config_;
    kvn_modal_dialogs& dialogs_;
    TiXmlDocument current_;
    // The DirectGMA windows asked for so far; only a second request is
    // refused.
    int directgma_windows_asked_ = 0;
};

// The default set-up: one window from config's "/windows/out/" posX, posY, sizeX,
// sizeY.
TiXmlElement kvn_default_window_setup(kvn_config& config);
