// kvn_getdateortimefromuser: the small modal dialog that asks for a date
// (the date cells of the playlist open it): under "Enter date, enter time"
// a date picker showing today and a time field "00:00:00", then OK and
// Cancel. Its title is always "Facet Assignment", whatever title the
// opener passes, and its style the default dialog style. The opener sets
// and reads the two fields directly.
//
// GUI thread only.
#pragma once
#include <wx/dialog.h>

class wxCommandEvent;
class wxDatePickerCtrl;
class wxTextCtrl;

class kvn_getdateortimefromuser : public wxDialog {
public:
    // The window names of the two fields.
    static constexpr const char* date_name = "datectrl";
    static constexpr const char* time_name = "text";

    // The title and style arguments are not used (see above).
    kvn_getdateortimefromuser(wxWindow* parent, wxWindowID id, const wxString& title,
                              const wxPoint& position = wxDefaultPosition, const wxSize& size = wxDefaultSize,
                              long style = wxDEFAULT_DIALOG_STYLE);

    wxDatePickerCtrl* date_field() const { return date_; }
    wxTextCtrl* time_field() const { return time_; }

    // Passes the event on; bound to no event.
    virtual void OnCtrlA(wxCommandEvent& event);

private:
    wxDatePickerCtrl* date_ = nullptr;
    wxTextCtrl* time_ = nullptr;
};
