// The window set-up wizard's page "Output window count": how many windows,
// and whether the first monitor stays free for the user interface.
//
// GUI thread only.
#pragma once
#include <wx/wizard.h>

class wxCheckBox;
class wxSpinCtrl;

class wxWinCountPage : public wxWizardPageSimple {
public:
    explicit wxWinCountPage(wxWizard* parent);

    // Takes the count and the check box; always accepts.
    bool TransferDataFromWindow() override;

    int window_count = 0;
    bool use_first_monitor_for_control = true;
    wxSpinCtrl* count_field = nullptr;
    wxCheckBox* first_monitor_box = nullptr;
};
