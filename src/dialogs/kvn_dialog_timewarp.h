// kvn_dialog_timewarp: the modal dialog "Time Warp Setup" that defines a
// time warp: when the warped clock starts (now, or at a date and a time of
// day), how fast it runs and for how long (events triggered, real or
// simulated seconds). It edits only the settings of "/io/dialog_timewarp";
// "Run Time Warp" reads them and reports unreadable values. Choosing "Date"
// enables the calendar (1970 to 2038) and the time field, "Now" disables
// them.
//
// GUI thread only.
#pragma once
#include <wx/calctrl.h>
#include <wx/dialog.h>

class kvn_config;
class kvn_modal_dialogs;
class wxChoice;
class wxComboBox;
class wxRadioBox;
class wxTextCtrl;

class kvn_dialog_timewarp : public wxDialog {
public:
    kvn_dialog_timewarp(wxWindow* parent, wxWindowID id = wxID_ANY, const wxString& title = "Time Warp Setup",
                        const wxPoint& position = wxDefaultPosition, const wxSize& size = wxDefaultSize,
                        long style = wxDEFAULT_DIALOG_STYLE);

    // "Define Time Warp": fills a dialog from the settings, shows it through
    // dialogs and, on OK, writes the settings back; Cancel writes nothing.
    static void define_time_warp(wxWindow* parent, kvn_config& config, kvn_modal_dialogs& dialogs);

    // The controls from the settings (a text no item shows becomes an item).
    void load_settings(kvn_config& config);
    // The controls into the settings.
    void store_settings(kvn_config& config) const;

    void OnStartTimeType(wxCommandEvent& event);
    // The date and time controls follow a start type set by program.
    void refresh_start_controls();

    wxRadioBox* start_type() const { return start_type_; }
    wxCalendarCtrl* start_date() const { return start_date_; }
    wxTextCtrl* start_time() const { return start_time_; }
    wxComboBox* speed() const { return speed_; }
    wxComboBox* run_length() const { return run_length_; }
    wxChoice* run_unit() const { return run_unit_; }

    // The calendar's date as stored: seconds since 1970 of the local
    // midnight that begins it, -1 when that does not fit 32 signed bits.
    int start_date_seconds() const;

private:
    wxRadioBox* start_type_ = nullptr;
    wxCalendarCtrl* start_date_ = nullptr;
    wxTextCtrl* start_time_ = nullptr;
    wxComboBox* speed_ = nullptr;
    wxComboBox* run_length_ = nullptr;
    wxChoice* run_unit_ = nullptr;
};
