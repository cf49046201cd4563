// The output windows' part of the composition: it makes the keystone
// editor's output link, then the output windows object with the program's
// services, the system's desktop, the system's display library and that
// link as their output proxies, attaches it to the application, answers
// the shell's output-window steps (kvn_shell_outputs) with it and hands it
// to the link with the desktop as the proxies' display targets; it takes all that back when it goes.
//
// GUI thread only.
#pragma once
#include "app/composition/kvn_app_output_window_services.h"
#include "app/composition/kvn_keystone_display_targets.h"
#include "app/kvn_shell_outputs.h"
#include "keystone/outputs/kvn_keystone_output_link.h"
#include "outwin/kvn_adl_access.h"
#include "outwin/kvn_output_windows.h"
#include "outwin/kvn_window_setup_desktop.h"
#include "platform/display/kvn_adl_null_library.h"

class kvnApp;
class kvn_config;
class kvn_modal_dialogs;
class kvn_master_output_wiring;

class kvn_outwin_composition : public kvn_shell_outputs {
public:
    // The application, the master output's wiring, whose texture the
    // windows show, the settings store and the modal dialogs outlive the
    // composition.
    kvn_outwin_composition(kvnApp& app, const kvn_master_output_wiring& master_output, kvn_config& config,
                           kvn_modal_dialogs& dialogs);
    ~kvn_outwin_composition() override;
    kvn_outwin_composition(const kvn_outwin_composition&) = delete;
    kvn_outwin_composition& operator=(const kvn_outwin_composition&) = delete;

    kvn_output_windows& windows() { return windows_; }
    // The keystone editor's output proxies as the windows reach them; the
    // keystone wiring attaches the editor to it.
    kvn_keystone_output_link& keystone_output_link() { return keystone_; }

    void create() override { windows_.create(); }
    void apply_vsync() override { windows_.apply_vsync(); }
    void focus_first() override { windows_.focus_first(); }
    void render() override { windows_.render(); }
    void swap() override { windows_.swap(); }
    void destroy() override { windows_.destroy(); }

private:
    kvnApp& app_;
    kvn_app_output_window_services services_;
    kvn_system_desktop desktop_;
    kvn_adl_null_library adl_library_;  // this system has no display library
    kvn_adl_access adl_;
    kvn_keystone_output_link keystone_;
    kvn_output_windows windows_;
    // The keystone editor's output proxies: the displays they stand for.
    kvn_keystone_display_targets display_targets_;
};
