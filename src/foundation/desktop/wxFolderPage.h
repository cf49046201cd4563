// A wizard page that asks for a folder: a label, a text field and a browse
// button. It starts with the folder chosen last time (the setting
// lastdirname of "/filesaving/lastfile/wxfolderwizard", the user's home
// folder at first) and stores every folder confirmed in the browse dialog.
//
// Threads: GUI thread.
#pragma once
#include <string>

#include <wx/wizard.h>

class wxTextCtrl;
class kvn_config;

class wxFolderPage : public wxWizardPageSimple {
public:
    // The store must outlive the page.
    wxFolderPage(wxWizard* parent, const wxString& label, kvn_config& config);

    // The wizard may leave the page when the text field is not empty.
    bool TransferDataFromWindow() override;

    // Any button of the page: the directory dialog.
    void OnBrowse(wxCommandEvent& event);

    const wxString& get_folder() const { return folder_; }
    wxTextCtrl* get_text_field() const { return text_; }

    // The configuration section of the page.
    static std::string config_section();

private:
    kvn_config& config_;
    wxTextCtrl* text_ = nullptr;
    wxString folder_;

    wxDECLARE_EVENT_TABLE();
};
