/*
 * Lets the user choose a folder and remembers it between uses. The constructor reads the stored
 * folder into folder_ and the field; a confirmed browse updates folder_, the field and the store
 * together. Reading and writing both take their section from config_section(), so they cannot
 * drift apart.
 */
#include "foundation/desktop/wxFolderPage.h"

#include <wx/button.h>
#include <wx/dirdlg.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/utils.h>

#include "foundation/config/kvn_config.h"
#include "foundation/config/kvn_settings_paths.h"
#include "foundation/desktop/kvn_wizard_page_layout.h"
#include "foundation/report/kvn_translation.h"

wxBEGIN_EVENT_TABLE(wxFolderPage, wxWizardPageSimple)
    EVT_BUTTON(wxID_ANY, wxFolderPage::OnBrowse)
wxEND_EVENT_TABLE()

std::string wxFolderPage::config_section() {
    return kvn_settings::filesaving_lastfile_section(kvn_settings::folder_wizard_name);
}

wxFolderPage::wxFolderPage(wxWizard* parent, const wxString& label, kvn_config& config)
    : wxWizardPageSimple(parent), config_(config) {
    // The store holds UTF-8, hence the conversion here and the reverse one in OnBrowse.
    folder_ = wxString::FromUTF8(
        config_.get_string(config_section(), kvn_settings::filesaving_lastdirname.key, wxGetHomeDir().utf8_string()));
    text_ = lay_out_wizard_page(*this, label, folder_);
}

// An empty field keeps the wizard on the page, without a message.
bool wxFolderPage::TransferDataFromWindow() { return !text_->GetValue().empty(); }

void wxFolderPage::OnBrowse(wxCommandEvent&) {
    // The dialog opens at folder_, the folder read at construction or confirmed last.
    wxDirDialog dialog(this, translate("Select a new directory"), folder_, 0, wxDefaultPosition, wxDefaultSize,
                       "wxDirCtrl");
    if (dialog.ShowModal() != wxID_OK) return;
    folder_ = dialog.GetPath();
    text_->SetValue(folder_);
    config_.set_string(config_section(), kvn_settings::filesaving_lastdirname.key, folder_.utf8_string());
}
