/*
 * Builds a dialog with a date picker, a time field and an OK and Cancel button inside one static
 * box. The constructor does all the work; the opener then shows the dialog and reads the fields
 * through the accessors. The time is free text that is not checked here, so the opener has to
 * parse it.
 */
#include "dialogs/kvn_getdateortimefromuser.h"

#include <wx/button.h>
#include <wx/datectrl.h>
#include <wx/dateevt.h>
#include <wx/intl.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/textctrl.h>

namespace {
constexpr int date_dialog_border_px = 5;
}  // namespace

kvn_getdateortimefromuser::kvn_getdateortimefromuser(wxWindow* parent, wxWindowID id, const wxString& /*title*/,
                                                     const wxPoint& position, const wxSize& size, long /*style*/)
    : wxDialog(parent, id, wxEmptyString, position, size, wxDEFAULT_DIALOG_STYLE, "dialog") {
    SetTitle(wxGetTranslation("Facet Assignment"));
    auto* box = new wxStaticBoxSizer(wxVERTICAL, this, wxGetTranslation("Enter date, enter time"));
    // Fields and buttons are children of the static box, not of the dialog, as wxWidgets advises
    // for controls laid out in a static box sizer.
    wxWindow* group = box->GetStaticBox();
    date_ = new wxDatePickerCtrl(group, wxID_ANY, wxDateTime::Today(), wxDefaultPosition, wxDefaultSize,
                                 wxDP_DEFAULT | wxDP_SHOWCENTURY, wxDefaultValidator, date_name);
    time_ =
        new wxTextCtrl(group, wxID_ANY, "00:00:00", wxDefaultPosition, wxDefaultSize, 0, wxDefaultValidator, time_name);
    box->Add(date_, 0, wxALL | wxEXPAND, date_dialog_border_px);
    box->Add(time_, 0, wxALL | wxEXPAND, date_dialog_border_px);

    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    // The standard ids bring the stock labels and let wxDialog end the modal loop by itself, so no
    // handlers are bound.
    buttons->Add(new wxButton(group, wxID_OK), 0, wxALL, date_dialog_border_px);
    buttons->Add(new wxButton(group, wxID_CANCEL), 0, wxALL, date_dialog_border_px);
    box->Add(buttons, 0, wxALIGN_CENTER_HORIZONTAL);
    // Fitting replaces the size passed in. Centring comes after it because it depends on the final
    // size, and it replaces the position passed in.
    SetSizerAndFit(box);
    Centre();
}

void kvn_getdateortimefromuser::OnCtrlA(wxCommandEvent& event) { event.Skip(); }
