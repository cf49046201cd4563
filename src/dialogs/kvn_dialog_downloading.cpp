/*
 * Shows a list and a cancel button for a download run and keeps a flag that the running code polls
 * through continues(). The list starts without columns, so its user must add them before any rows.
 */
#include "dialogs/kvn_dialog_downloading.h"

#include <wx/button.h>
#include <wx/intl.h>
#include <wx/listctrl.h>
#include <wx/sizer.h>
#include <wx/statbox.h>

// clang-format off
wxBEGIN_EVENT_TABLE(kvn_dialog_downloading, wxDialog)
    EVT_BUTTON(kvn_dialog_downloading::cancel_id, kvn_dialog_downloading::OnCancel)
wxEND_EVENT_TABLE()
// clang-format on

kvn_dialog_downloading::kvn_dialog_downloading(wxWindow* parent, const wxString& title)
    : wxDialog(parent, wxID_ANY, title, wxDefaultPosition, wxDefaultSize, wxDEFAULT_DIALOG_STYLE) {
    auto* box = new wxStaticBoxSizer(wxVERTICAL, this, title);
    list_ = new wxListCtrl(box->GetStaticBox(), list_id, wxDefaultPosition, wxDefaultSize, wxLC_REPORT);
    auto* cancel = new wxButton(box->GetStaticBox(), cancel_id, wxGetTranslation("Cancel"));
    SetTitle(wxGetTranslation("Downloading, please be patient ..."));
    SetSize(410, 320);
    box->Add(list_, 1, wxEXPAND | wxALL, 5);
    box->Add(cancel, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);
    SetSizer(box);
    Layout();
}

void kvn_dialog_downloading::OnCancel(wxCommandEvent& event) {
    // Cleared before the dialog closes, and nothing sets it again, so one dialog object serves one
    // run.
    continue_ = false;
    Close();
    event.Skip();
}
