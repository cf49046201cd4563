// kvn_password_protector: the dialog that asks for the settings password
// before a protected command runs ("Password needed": a note, a masked
// entry, OK and Cancel; Enter in the entry ends the dialog as OK).
//
// The password itself is kept as a salted key record (kvn_password_record.h).
// load_password() checks the entry's text against it; without a stored
// password every check passes. The guard that shows the dialog until the
// check passes or the user gives up is kvn_access_granted
// (kvn_access_guard.h); the kiosk dialog builds a protector without showing
// it and checks its own field's text with it.
//
// set_password() sets or removes the password: it asks twice through the
// modal dialogs handed in, each time with an empty masked entry. Cancel or
// two different entries change nothing (a difference is told in a message
// box, its place kept in the store handed in); two confirmed empty entries
// remove the password.
//
// GUI thread only.
#pragma once
#include <wx/dialog.h>

class wxTextCtrl;
class kvn_modal_dialogs;
class kvn_config;

class kvn_password_protector : public wxDialog {
public:
    kvn_password_protector(wxWindow* parent, wxWindowID id = wxID_ANY, const wxString& message = wxEmptyString,
                           const wxPoint& position = wxDefaultPosition, const wxSize& size = wxDefaultSize,
                           long style = wxDEFAULT_DIALOG_STYLE);

    // True: no password is stored, or the entry's text is the password.
    bool load_password();
    void set_entry_text(const wxString& text);
    // True only when a new, non-empty password was stored.
    bool set_password(kvn_modal_dialogs& dialogs, kvn_config& config);
    wxTextCtrl* entry() const { return entry_; }

private:
    wxTextCtrl* entry_ = nullptr;
};
