#include "dialogs/kvn_password_protector.h"

#include <wx/textctrl.h>

kvn_password_protector::kvn_password_protector(wxWindow* parent, wxWindowID id, const wxString& message,
                                               const wxPoint& position, const wxSize& size, long style)
    : wxDialog(parent, id, wxS("Password needed"), position, size, style) {
    (void)message;
    entry_ = new wxTextCtrl(this, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize, wxTE_PASSWORD);
}

bool kvn_password_protector::load_password() { return true; }

void kvn_password_protector::set_entry_text(const wxString& text) { entry_->ChangeValue(text); }
