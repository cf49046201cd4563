/*
 * Lets the user name a file by typing or by browsing. The shared layout supplies the text field,
 * the browse handler fills it, and the wizard calls TransferDataFromWindow to learn whether the
 * page may be left.
 */
#include "foundation/desktop/wxFilenamePage.h"

#include <wx/button.h>
#include <wx/filedlg.h>
#include <wx/msgdlg.h>
#include <wx/textctrl.h>
#include <wx/utils.h>

#include "foundation/desktop/kvn_wizard_page_layout.h"
#include "foundation/report/kvn_translation.h"

// wxID_ANY is enough because button events travel up through parents: the wizard's own buttons are
// not children of the page.
wxBEGIN_EVENT_TABLE(wxFilenamePage, wxWizardPageSimple)
    EVT_BUTTON(wxID_ANY, wxFilenamePage::OnBrowse)
wxEND_EVENT_TABLE()

wxFilenamePage::wxFilenamePage(wxWizard* parent, const wxString& label, const wxString& default_file,
                               const wxString& wildcard)
    : wxWizardPageSimple(parent), default_file_(default_file), wildcard_(wildcard) {
    text_ = lay_out_wizard_page(*this, label, wxString());
}

bool wxFilenamePage::TransferDataFromWindow() {
    if (!text_->GetValue().empty()) return true;
    wxMessageBox(translate("Please select an item"), "Message", wxOK | wxCENTRE, this);
    return false;
}

void wxFilenamePage::OnBrowse(wxCommandEvent&) {
    wxFileDialog dialog(this, translate("Select file"), wxGetHomeDir(), default_file_, wildcard_,
                        wxFD_OPEN | wxFD_FILE_MUST_EXIST, wxDefaultPosition, wxDefaultSize, "filedlg");
    // Cancelling leaves both the field and file_ as they were.
    if (dialog.ShowModal() != wxID_OK) return;
    text_->SetValue(dialog.GetPath());
    file_.Assign(text_->GetValue());
    file_.MakeAbsolute();
}
