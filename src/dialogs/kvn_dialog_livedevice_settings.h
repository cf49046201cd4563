// kvn_dialog_livedevice_settings: the dialog "Live Devices" that edits one
// live capture device: its state ("known", "unknown", "fail") and the
// capture width, height and frame rate stored for it. The caller (the live
// devices page of the media settings) fills it from a row and reads it back
// after OK. The user cannot choose "fail" (it turns into "unknown"); the
// program's own virtual camera "Kovanta_01" always stays "known", with the
// warning "Disable Feedback in 'Streaming' Tab" each time its state is
// changed.
//
// GUI thread only.
#pragma once
#include <wx/dialog.h>

class kvn_modal_dialogs;
class wxChoice;
class wxSpinCtrl;
class wxStaticText;

class kvn_dialog_livedevice_settings : public wxDialog {
public:
    // dialogs: the program's modal dialogs, which the warning is shown
    // through (they outlive the dialog).
    kvn_dialog_livedevice_settings(kvn_modal_dialogs& dialogs, wxWindow* parent, wxWindowID id = wxID_ANY,
                                   const wxString& title = wxEmptyString, const wxPoint& position = wxDefaultPosition,
                                   const wxSize& size = wxDefaultSize, long style = wxDEFAULT_DIALOG_STYLE);

    // The state choice's selection event: the rules above.
    void OnStateChoice(wxCommandEvent& event);

    void set_device_name(const wxString& name);
    wxString device_name() const;
    // Selects the item of that text (nothing when there is none).
    void select_state(const wxString& state);
    wxString state() const;
    // Hides (or shows) the labels and fields of width, height and rate.
    void show_capture_fields(bool shown);

    wxChoice* state_choice() const { return state_; }
    wxSpinCtrl* width_field() const { return width_; }
    wxSpinCtrl* height_field() const { return height_; }
    wxSpinCtrl* rate_field() const { return rate_; }

private:
    kvn_modal_dialogs& dialogs_;
    wxStaticText* name_ = nullptr;
    wxChoice* state_ = nullptr;
    wxStaticText* width_label_ = nullptr;
    wxStaticText* height_label_ = nullptr;
    wxStaticText* rate_label_ = nullptr;
    wxSpinCtrl* width_ = nullptr;
    wxSpinCtrl* height_ = nullptr;
    wxSpinCtrl* rate_ = nullptr;
};
