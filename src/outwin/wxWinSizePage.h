// The window set-up wizard's page "Output window size": a preset or typed
// size text ("720p   (1280x720)") and whether every window repeats the
// whole output. A text without a size keeps the wizard on the page.
//
// GUI thread only.
#pragma once
#include <wx/wizard.h>

class wxCheckBox;
class wxComboBox;

class wxWinSizePage : public wxWizardPageSimple {
public:
    explicit wxWinSizePage(wxWizard* parent);

    // Takes the check box and the size; refuses with "Cannot read TESSARO
    // Window Size" when the text holds no size.
    bool TransferDataFromWindow() override;

    int window_width = 0;
    int window_height = 0;
    bool repeat_content = false;
    wxComboBox* size_field = nullptr;
    wxCheckBox* repeat_box = nullptr;
};
