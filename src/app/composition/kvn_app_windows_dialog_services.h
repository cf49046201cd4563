// What the window settings dialog asks of the program: the system's
// displays, the track manager's layer mode names, the first output window
// and the dome-projection wizard. Made by the composition for one run of
// the "Windows - Misc" command.
//
// GUI thread only.
#pragma once
#include "dialogs/kvn_windows_dialog_services.h"

class kvn_composition;
class kvn_config;
class kvn_keystone_wiring;
class kvn_modal_dialogs;

class kvn_app_windows_dialog_services : public kvn_windows_dialog_services {
public:
    // The parts outlive the object.
    kvn_app_windows_dialog_services(kvn_composition& composition, kvn_keystone_wiring& keystone, kvn_config& config,
                                    kvn_modal_dialogs& dialogs)
        : composition_(composition), keystone_(keystone), config_(config), dialogs_(dialogs) {}

    std::vector<kvn_monitor_info> monitors() override;
    std::vector<std::string> layer_mode_names() override;
    bool apply_output_geometry(const wxRect& geometry) override;
    bool run_domeprojection_wizard(wxWindow* parent) override;

private:
    kvn_composition& composition_;
    kvn_keystone_wiring& keystone_;
    kvn_config& config_;
    kvn_modal_dialogs& dialogs_;
};
