#include "dialogs/kvn_password_protector.h"

#include <wx/button.h>
#include <wx/intl.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "foundation/config/kvn_password_record.h"

namespace {
constexpr int protector_border_px = 5;
}  // namespace

kvn_password_protector::kvn_password_protector(wxWindow* parent, wxWindowID id, const wxString& /*message*/,
                                               const wxPoint& position, const wxSize& size, long style)
    : wxDialog(parent, id, wxGetTranslation("Password needed"), position, size, style) {
    const wxString prompt = wxGetTranslation("Please enter a password");
    auto* box = new wxStaticBoxSizer(wxVERTICAL, this, prompt);
    box->Add(new wxStaticText(box->GetStaticBox(), wxID_ANY, prompt), 0, wxALL, protector_border_px);
    entry_ = new wxTextCtrl(box->GetStaticBox(), wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize,
                            wxTE_PASSWORD | wxTE_PROCESS_ENTER);
    box->Add(entry_, 0, wxALL | wxEXPAND, protector_border_px);

    auto* buttons = new wxStdDialogButtonSizer();
    buttons->AddButton(new wxButton(this, wxID_OK));
    buttons->AddButton(new wxButton(this, wxID_CANCEL));
    buttons->Realize();

    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(box, 0, wxALL | wxEXPAND, protector_border_px);
    column->Add(buttons, 0, wxALL | wxEXPAND, protector_border_px);
    SetSizerAndFit(column);

    // Enter in the entry ends the dialog as OK.
    Bind(wxEVT_TEXT_ENTER, [this](wxCommandEvent&) {
        if (IsModal()) EndModal(wxID_OK);
    });
    entry_->SetFocus();
}

bool kvn_password_protector::load_password() { return kvn_password_record::of_user().accepts(entry_->GetValue()); }

void kvn_password_protector::set_entry_text(const wxString& text) { entry_->ChangeValue(text); }
