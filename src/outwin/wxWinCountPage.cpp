/*
 * Shows a spin control and a check box and copies their state into the public members on transfer;
 * until then the members keep their initial values, with a window_count of 0.
 */
#include "outwin/wxWinCountPage.h"

#include <wx/checkbox.h>
#include <wx/intl.h>
#include <wx/sizer.h>
#include <wx/spinctrl.h>
#include <wx/stattext.h>

wxWinCountPage::wxWinCountPage(wxWizard* parent) : wxWizardPageSimple(parent) {
    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(new wxStaticText(this, wxID_ANY, wxGetTranslation("Output window count:\n")), 0, wxALL, 2);
    // The range of 1 to 16 means a transferred count is at least 1, so later code can divide by
    // it.
    count_field = new wxSpinCtrl(this, wxID_ANY, "1", wxDefaultPosition, wxDefaultSize, wxSP_ARROW_KEYS, 1, 16, 1);
    column->Add(count_field, 0, wxALL | wxALIGN_CENTER_HORIZONTAL, 20);
    first_monitor_box = new wxCheckBox(this, wxID_ANY, wxGetTranslation("Use first monitor for control"));
    first_monitor_box->SetValue(true);
    column->Add(first_monitor_box, 0, wxALL | wxALIGN_CENTER_HORIZONTAL, 20);
    SetSizerAndFit(column);
}

bool wxWinCountPage::TransferDataFromWindow() {
    window_count = count_field->GetValue();
    use_first_monitor_for_control = first_monitor_box->GetValue();
    return true;
}
