// kvn_dialog_kioskmode: the kiosk-mode dialog. Its "Select show" box lists
// the prepared entries of kioskmode.xml (kvn_kioskmode_file.h), shows the
// selected entry's description, and "Select" runs the entry's command as
// the program's own simulated input events once the settings password
// passes (kvn_access_granted: asked only while one is set), then closes; a
// refused password keeps the dialog open and runs nothing. Its "Leave Kiosk
// Mode" box takes the settings password (kvn_password_protector.h):
// "End Kiosk Mode" closes the dialog and reports whether the password
// passed. Closing it any other way leaves kiosk mode on.
//
// GUI thread only.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include <wx/dialog.h>

#include "dialogs/t_kvn_kioskmode_entry.h"

class wxChoice;
class wxTextCtrl;
class kvn_modal_dialogs;

class kvn_dialog_kioskmode : public wxDialog {
public:
    static constexpr int show_choice_id = 6999;
    static constexpr int select_id = 7001;
    static constexpr int end_kiosk_mode_id = 7003;

    // Runs an entry's command (input events separated by ',').
    using command_runner = std::function<void(const std::string& command)>;

    // dialogs: what the password guard of "Select" asks with; entries: the
    // list (kvn_kioskmode_file::read()). Both must outlive the dialog.
    kvn_dialog_kioskmode(wxWindow* parent, kvn_modal_dialogs& dialogs, command_runner run_command,
                         std::vector<t_kvn_kioskmode_entry> entries, wxWindowID id = wxID_ANY,
                         const wxString& title = wxEmptyString, const wxPoint& position = wxDefaultPosition,
                         const wxSize& size = wxDefaultSize, long style = wxDEFAULT_DIALOG_STYLE);

    // After ShowModal: the operator left kiosk mode.
    bool has_left_kiosk_mode() const { return left_kiosk_mode_; }

    wxTextCtrl* password_field() const { return password_; }
    wxChoice* show_choice() const { return choice_; }
    wxTextCtrl* description() const { return description_; }
    const std::vector<t_kvn_kioskmode_entry>& entries() const { return entries_; }

    // What "End Kiosk Mode", "Select" and choosing an entry do.
    void end_kiosk_mode();
    void select_show();
    void show_choice_changed();

private:
    void OnShowChoice(wxCommandEvent& event);
    void OnEndKioskMode(wxCommandEvent& event);
    void OnSelectShow(wxCommandEvent& event);

    kvn_modal_dialogs& dialogs_;
    command_runner run_command_;
    std::vector<t_kvn_kioskmode_entry> entries_;
    bool left_kiosk_mode_ = false;
    wxChoice* choice_ = nullptr;
    wxTextCtrl* description_ = nullptr;
    wxTextCtrl* password_ = nullptr;

    wxDECLARE_EVENT_TABLE();
};
