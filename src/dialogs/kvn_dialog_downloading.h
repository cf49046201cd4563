// kvn_dialog_downloading: the progress of one effect-pack download run: a
// list of the packs asked for ("Shader name") and how each stands
// ("State": "done" once asked for, then "success" or "fail"), and "Cancel",
// which ends the run before its next request and hides the dialog.
// Requests already sent still complete.
//
// GUI thread only.
#pragma once
#include <wx/dialog.h>

class wxListCtrl;

class kvn_dialog_downloading : public wxDialog {
public:
    static constexpr int list_id = 20014;
    static constexpr int cancel_id = 20015;

    kvn_dialog_downloading(wxWindow* parent, const wxString& title);

    wxListCtrl* progress_list() const { return list_; }
    // False once "Cancel" was pressed.
    bool continues() const { return continue_; }

    void OnCancel(wxCommandEvent& event);

private:
    wxListCtrl* list_ = nullptr;
    bool continue_ = true;

    wxDECLARE_EVENT_TABLE();
};
