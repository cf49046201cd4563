/*
 * Builds the password prompt and checks, sets or removes the stored password. The check reads the
 * text of the masked entry, whether typed or put there by code, and takes the user's record afresh
 * each time. Setting a password leaves that entry alone: it collects two answers through the modal
 * dialogs and hands on only a matching pair.
 */
#include "dialogs/kvn_password_protector.h"

#include <wx/button.h>
#include <wx/intl.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <optional>

#include "foundation/config/kvn_password_record.h"
#include "foundation/desktop/kvn_messagebox.h"
#include "foundation/desktop/kvn_modal_dialogs.h"

namespace {
constexpr int protector_border_px = 5;
constexpr long password_entry_style = wxOK | wxCANCEL | wxCENTRE | wxTE_PASSWORD;
}  // namespace

kvn_password_protector::kvn_password_protector(wxWindow* parent, wxWindowID id, const wxString& /*message*/,
                                               const wxPoint& position, const wxSize& size, long style)
    : wxDialog(parent, id, wxGetTranslation("Password needed"), position, size, style) {
    const wxString prompt = wxGetTranslation("Please enter a password");
    auto* box = new wxStaticBoxSizer(wxVERTICAL, this, prompt);
    box->Add(new wxStaticText(box->GetStaticBox(), wxID_ANY, prompt), 0, wxALL, protector_border_px);
    // wxTE_PROCESS_ENTER makes the entry send wxEVT_TEXT_ENTER; without it the handler bound below
    // would get no event from it.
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
        // EndModal() may be called only while the dialog runs modally, so Enter does nothing in a
        // protector that is not shown that way.
        if (IsModal()) EndModal(wxID_OK);
    });
    entry_->SetFocus();
}

bool kvn_password_protector::load_password() { return kvn_password_record::of_user().accepts(entry_->GetValue()); }

// ChangeValue() sets the text without the wxEVT_TEXT event that SetValue() would send.
void kvn_password_protector::set_entry_text(const wxString& text) { entry_->ChangeValue(text); }

bool kvn_password_protector::set_password(kvn_modal_dialogs& dialogs, kvn_config& config) {
    const std::optional<wxString> first = dialogs.show_text_entry(
        GetParent(), wxGetTranslation("Enter password\n( Empty line removes password protection )"), wxEmptyString,
        wxEmptyString, password_entry_style);
    // No value means Cancel; an empty string is a real answer and goes on to the second question.
    if (!first) return false;
    const std::optional<wxString> second = dialogs.show_text_entry(
        GetParent(), wxGetTranslation("Enter the password again"), wxEmptyString, wxEmptyString, password_entry_style);
    if (!second) return false;
    // Compared before the test for an empty entry, so that removal needs two empty answers: an
    // empty first and "abc" second end here.
    if (*first != *second) {
        kvn_messagebox differ(dialogs, config, GetParent(),
                              wxGetTranslation("The two entries differ: the password is unchanged."),
                              wxGetTranslation("Password"), wxOK);
        differ.ShowModal();
        return false;
    }
    const kvn_password_record record = kvn_password_record::of_user();
    if (first->empty()) {
        record.remove();
        return false;
    }
    return record.replace(*first);
}
