// The window set-up wizard's page "User Interface Monitor Size": the size
// of the operator's monitor, kept in the settings for the next run.
//
// GUI thread only. The settings store outlives the page.
#pragma once
#include <wx/wizard.h>

class kvn_config;
class wxSpinCtrl;

class wxGuiMonSizePage : public wxWizardPageSimple {
public:
    wxGuiMonSizePage(wxWizard* parent, kvn_config& config);

    // Takes the size and stores it; always accepts.
    bool TransferDataFromWindow() override;

    int monitor_width = 1920;
    int monitor_height = 1080;
    wxSpinCtrl* width_field = nullptr;
    wxSpinCtrl* height_field = nullptr;

private:
    kvn_config& config_;
};
