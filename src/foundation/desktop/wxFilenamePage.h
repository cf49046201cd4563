// A wizard page that asks for one existing file: a label, a text field and
// a browse button, with the file dialog's default name and wildcard.
//
// Threads: GUI thread.
#pragma once
#include <wx/filename.h>
#include <wx/wizard.h>

class wxTextCtrl;

class wxFilenamePage : public wxWizardPageSimple {
public:
    wxFilenamePage(wxWizard* parent, const wxString& label, const wxString& default_file, const wxString& wildcard);

    // The wizard may leave the page when the text field is not empty;
    // otherwise "Please select an item" is shown.
    bool TransferDataFromWindow() override;

    // Any button of the page: the file dialog.
    void OnBrowse(wxCommandEvent& event);

    const wxFileName& get_file() const { return file_; }
    wxTextCtrl* get_text_field() const { return text_; }

private:
    wxTextCtrl* text_ = nullptr;
    wxFileName file_;
    wxString default_file_;
    wxString wildcard_;

    wxDECLARE_EVENT_TABLE();
};
