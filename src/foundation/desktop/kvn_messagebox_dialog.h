// The window of the program's own message box (kvn_messagebox.h): the
// message as one line of static text (no wrapping, no size limit) above the
// buttons "Yes" (id 6999), "No" (id 7001) and "Cancel" (wxID_CANCEL), titled
// "Kovanta: " and the caption. The style decides the buttons: exactly wxOK
// shows one button "Ok"; wxNO_DEFAULT makes "No" the default; wxCANCEL shows
// "Cancel" as the default; any other bit (icons, wxCENTRE, wxSTAY_ON_TOP)
// changes nothing. Alt and the underlined letter press a button. "Yes" and
// "Ok" end the box with wxID_YES, "No" with
// wxID_NO, "Cancel", Escape and the close box with wxID_CANCEL.
//
// The box opens where the last one was left ("/dialog_message/" posx, posy
// of the settings store handed in) and stores its place there when it goes,
// shown or not. A stored place off every display is replaced by the centre
// of the parent's display (the primary one without a parent).
//
// GUI thread only. The store must outlive the box.
#pragma once
#include <wx/dialog.h>

class wxButton;
class wxStaticText;
class kvn_config;

class kvn_messagebox_dialog : public wxDialog {
public:
    static constexpr int yes_id = 6999;
    static constexpr int no_id = 7001;

    kvn_messagebox_dialog(wxWindow* parent, kvn_config& config, const wxString& message, const wxString& caption,
                          long style, const wxPoint& position);
    ~kvn_messagebox_dialog() override;

    const wxString& message() const { return message_; }
    const wxString& caption() const { return caption_; }
    long style() const { return style_; }
    wxButton* yes_button() const { return yes_; }
    wxButton* no_button() const { return no_; }
    wxButton* cancel_button() const { return cancel_; }

private:
    void apply_style();
    void place();
    void OnYes(wxCommandEvent& event);
    void OnNo(wxCommandEvent& event);

    kvn_config& config_;
    wxString message_;
    wxString caption_;
    long style_;
    wxStaticText* text_ = nullptr;
    wxButton* yes_ = nullptr;
    wxButton* no_ = nullptr;
    wxButton* cancel_ = nullptr;

    wxDECLARE_EVENT_TABLE();
};
