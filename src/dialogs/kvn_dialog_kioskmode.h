// kvn_dialog_kioskmode: the modal dialog that ends kiosk mode. The operator
// types the settings password (kvn_password_protector.h) and presses "End
// Kiosk Mode"; the dialog closes and reports whether the password passed.
// Closing it any other way leaves kiosk mode on.
//
// GUI thread only.
#pragma once
#include <wx/dialog.h>

class wxTextCtrl;

class kvn_dialog_kioskmode : public wxDialog {
public:
    kvn_dialog_kioskmode(wxWindow* parent, wxWindowID id, const wxString& title,
                         const wxPoint& position = wxDefaultPosition, const wxSize& size = wxDefaultSize,
                         long style = wxDEFAULT_DIALOG_STYLE);

    // After ShowModal: the operator left kiosk mode.
    bool has_left_kiosk_mode() const { return left_kiosk_mode_; }

    wxTextCtrl* password_field() const { return password_; }
    // What pressing "End Kiosk Mode" does.
    void end_kiosk_mode();

private:
    wxTextCtrl* password_ = nullptr;
    bool left_kiosk_mode_ = false;
};
