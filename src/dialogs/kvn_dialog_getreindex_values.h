// kvn_dialog_getreindex_values: the modal dialog "Re-Index Values", which
// asks for the two start numbers with which the External IO dialog numbers
// the keys of the selected mapping lines: a row of two labelled spin
// controls (labels "-" until the caller sets them) and OK and Cancel. The
// caller sets labels, ranges and values (set_values), shows it and reads
// both spin controls after OK.
//
// GUI thread only.
#pragma once
#include <wx/dialog.h>

class wxSpinCtrl;
class wxSpinEvent;
class wxStaticText;

class kvn_dialog_getreindex_values : public wxDialog {
public:
    struct range {
        int minimum = 0;
        int maximum = 0;
        int value = 0;
    };

    // The style argument is not used: the dialog has the default style.
    kvn_dialog_getreindex_values(wxWindow* parent, wxWindowID id, const wxString& title,
                                 const wxPoint& position = wxDefaultPosition, const wxSize& size = wxDefaultSize,
                                 long style = wxDEFAULT_DIALOG_STYLE);

    // Sets both labels, each spin's range and then its value, and fits the
    // dialog to the new contents.
    void set_values(const wxString& first_label, const wxString& second_label, const range& first, const range& second);

    wxStaticText* first_label() const { return first_label_; }
    wxStaticText* second_label() const { return second_label_; }
    wxSpinCtrl* first_spin() const { return first_; }
    wxSpinCtrl* second_spin() const { return second_; }

    // Any spin change: passed on.
    virtual void OnCtrlA(wxSpinEvent& event);

private:
    wxStaticText* first_label_ = nullptr;
    wxStaticText* second_label_ = nullptr;
    wxSpinCtrl* first_ = nullptr;
    wxSpinCtrl* second_ = nullptr;

    wxDECLARE_EVENT_TABLE();
};
