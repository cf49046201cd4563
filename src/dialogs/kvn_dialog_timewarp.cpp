/*
 * Lets the user set the start, speed and length of a time warp run and keeps the choices in one
 * settings section. define_time_warp is the whole round trip: it builds the dialog, loads the
 * settings into the controls, brings the enabled state in line, and stores the values only after
 * OK. Choices from fixed lists are saved as indexes, free entries as text, and the date as seconds
 * since 1970, with -1 standing for no usable date.
 */
#include "dialogs/kvn_dialog_timewarp.h"

#include <wx/button.h>
#include <wx/calctrl.h>
#include <wx/choice.h>
#include <wx/combobox.h>
#include <wx/datetime.h>
#include <wx/intl.h>
#include <wx/radiobox.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <cstdint>
#include <ctime>
#include <limits>

#include "foundation/config/kvn_config.h"
#include "foundation/desktop/kvn_modal_dialogs.h"

namespace {

constexpr const char* section = "/io/dialog_timewarp";
constexpr int border = 5;

// Shows text in the combo box, appended as an item when none shows it.
void show_text(wxComboBox& combo, const wxString& text) {
    // The match is case-sensitive. A stored "60.0 (1sec ~ 1min)" finds its item, while a typed
    // "25.0" is added to the list, so that it can be picked again while the dialog is open.
    if (combo.FindString(text, true) == wxNOT_FOUND) combo.Append(text);
    combo.SetValue(text);
}

// The order of the items matters for the radio box and the unit choice, whose index is what gets
// stored: inserting an entry in front would change the meaning of saved settings.
wxArrayString translated(std::initializer_list<const char*> items) {
    wxArrayString texts;
    for (const char* item : items) texts.Add(wxGetTranslation(item));
    return texts;
}

}  // namespace

kvn_dialog_timewarp::kvn_dialog_timewarp(wxWindow* parent, wxWindowID id, const wxString& title,
                                         const wxPoint& position, const wxSize& size, long style)
    : wxDialog(parent, id, wxGetTranslation(title), position, size, style) {
    auto* start_box = new wxStaticBoxSizer(wxVERTICAL, this, wxGetTranslation("Start time"));
    auto* run_box = new wxStaticBoxSizer(wxVERTICAL, this, wxGetTranslation("Run behaviour"));
    start_type_ = new wxRadioBox(start_box->GetStaticBox(), wxID_ANY, wxGetTranslation("Start time type"),
                                 wxDefaultPosition, wxDefaultSize, translated({"Now", "Date"}), 1, wxRA_SPECIFY_COLS);
    start_date_ = new wxCalendarCtrl(start_box->GetStaticBox(), wxID_ANY, wxDateTime::Today(), wxDefaultPosition,
                                     wxDefaultSize, wxCAL_SHOW_HOLIDAYS);
    // Dates the stored seconds since 1970 can give in 32 signed bits.
    start_date_->SetDateRange(wxDateTime(1, wxDateTime::Jan, 1970), wxDateTime(18, wxDateTime::Jan, 2038));
    start_time_ = new wxTextCtrl(start_box->GetStaticBox(), wxID_ANY, "00:00:00");
    start_time_->SetToolTip(wxGetTranslation("Enter time here, format 'hh:mm:ss'"));
    start_box->Add(start_type_, 0, wxALL | wxEXPAND, border);
    start_box->Add(start_date_, 1, wxALL | wxEXPAND, border);
    start_box->Add(start_time_, 0, wxALL | wxEXPAND, border);
    // An empty spacer that keeps the start box at least 180 pixels wide and adds no height.
    start_box->Add(180, 0);

    auto* speed_label = new wxStaticText(run_box->GetStaticBox(), wxID_ANY, wxGetTranslation("Warp speed factor"));
    speed_ = new wxComboBox(run_box->GetStaticBox(), wxID_ANY, "10.0", wxDefaultPosition, wxDefaultSize,
                            translated({"10.0", "60.0 (1sec ~ 1min)", "3600.0 (1sec ~ 1hr)", "86400.0 (1sec ~ 1d)"}),
                            wxCB_DROPDOWN);
    speed_->SetSelection(0);
    speed_->SetToolTip(
        wxGetTranslation("The runtime will speed up by this factor\nto allow testing of long playlists in short time"));
    auto* run_label = new wxStaticText(run_box->GetStaticBox(), wxID_ANY, wxGetTranslation("Run for .."));
    run_length_ = new wxComboBox(run_box->GetStaticBox(), wxID_ANY, "10", wxDefaultPosition, wxDefaultSize,
                                 translated({"10", "100", "1000", "10000", "100000"}), wxCB_DROPDOWN);
    run_length_->SetSelection(0);
    run_unit_ = new wxChoice(run_box->GetStaticBox(), wxID_ANY, wxDefaultPosition, wxDefaultSize,
                             translated({"Events triggered", "Seconds real", "Seconds simulated"}));
    run_unit_->SetSelection(0);
    for (wxWindow* control : std::initializer_list<wxWindow*>{speed_label, speed_, run_label, run_length_, run_unit_})
        run_box->Add(control, 0, wxALL | wxEXPAND, border);

    auto* boxes = new wxBoxSizer(wxHORIZONTAL);
    boxes->Add(start_box, 1, wxALL | wxEXPAND, border);
    boxes->Add(run_box, 1, wxALL | wxEXPAND, border);
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->Add(new wxButton(this, wxID_OK), 0, wxALL, border);
    buttons->Add(new wxButton(this, wxID_CANCEL), 0, wxALL, border);
    auto* top = new wxBoxSizer(wxVERTICAL);
    top->Add(boxes, 1, wxEXPAND);
    top->Add(buttons, 0, wxALIGN_CENTER_HORIZONTAL);
    SetSizerAndFit(top);
    // Command events travel up from the radio box to the dialog, so binding here is enough.
    Bind(wxEVT_RADIOBOX, &kvn_dialog_timewarp::OnStartTimeType, this);
    // Selections made from code send no event, so the date and time controls need this call to
    // match the initial "Now".
    refresh_start_controls();
}

void kvn_dialog_timewarp::OnStartTimeType(wxCommandEvent& /*event*/) {
    // Index 0 is "Now", which needs neither date nor time; the disabled controls keep their
    // values.
    const bool by_date = start_type_->GetSelection() != 0;
    start_date_->Enable(by_date);
    start_time_->Enable(by_date);
}

// The handler does not look at its event, so an empty one serves to run the same rule without a
// click.
void kvn_dialog_timewarp::refresh_start_controls() {
    wxCommandEvent none;
    OnStartTimeType(none);
}

void kvn_dialog_timewarp::load_settings(kvn_config& config) {
    const int type = config.get_int(section, "starttimetype", 0);
    // An index outside the list is ignored and the current selection stays: with two items, 0 and
    // 1 are taken, -1 and 2 are not. The unit below is checked the same way for its three items.
    if (type >= 0 && type < static_cast<int>(start_type_->GetCount())) start_type_->SetSelection(type);
    show_text(*speed_, wxString::FromUTF8(config.get_string(section, "warpspeed", "10.0")));
    show_text(*run_length_, wxString::FromUTF8(config.get_string(section, "stepcount", "10")));
    const int unit = config.get_int(section, "steptype", 0);
    if (unit >= 0 && unit < static_cast<int>(run_unit_->GetCount())) run_unit_->SetSelection(unit);
    start_time_->SetValue(wxString::FromUTF8(config.get_string(section, "starttime", "00:00:00")));
    const int date = config.get_int(section, "startdate", static_cast<int>(std::time(nullptr)));
    // -1 is no date: the calendar keeps today.
    if (date != -1) start_date_->SetDate(wxDateTime(static_cast<time_t>(date)));
}

int kvn_dialog_timewarp::start_date_seconds() const {
    wxDateTime midnight = start_date_->GetDate();
    if (!midnight.IsValid()) return -1;
    // The calendar may carry a time of day, for example from the current time used as the default
    // in load_settings; cutting it makes the result depend on the day alone.
    midnight.ResetTime();
    const wxLongLong ms = midnight.GetValue();
    // wxDateTime counts milliseconds, so the division is done in 64 bits and the range is tested
    // before narrowing to int. At UTC, 2 January 1970 is 86400000 ms and gives 86400.
    const std::int64_t seconds = ms.GetValue() / 1000;
    // Local midnight of 1 January 1970 lies before the epoch east of Greenwich: at UTC+1 it is
    // -3600, which is returned as -1 and makes the next load keep today.
    if (seconds < 0 || seconds > std::numeric_limits<std::int32_t>::max()) return -1;
    return static_cast<int>(seconds);
}

void kvn_dialog_timewarp::store_settings(kvn_config& config) const {
    config.set_int(section, "starttimetype", start_type_->GetSelection());
    // Written for "Now" as well, so the chosen day is still there when the user goes back to
    // "Date".
    config.set_int(section, "startdate", start_date_seconds());
    config.set_int(section, "steptype", run_unit_->GetSelection());
    // The whole shown text is stored, including a note such as "(1sec ~ 1min)", so a reader of
    // this setting has to take the factor from its beginning.
    config.set_string(section, "warpspeed", speed_->GetValue().utf8_string());
    config.set_string(section, "stepcount", run_length_->GetValue().utf8_string());
    config.set_string(section, "starttime", start_time_->GetValue().utf8_string());
}

void kvn_dialog_timewarp::define_time_warp(wxWindow* parent, kvn_config& config, kvn_modal_dialogs& dialogs) {
    kvn_dialog_timewarp dialog(parent);
    dialog.load_settings(config);
    // Has to follow load_settings, which may select "Date" without an event; otherwise the date
    // and time would stay disabled.
    dialog.refresh_start_controls();
    // Any other result leaves the settings untouched, since the edits live only in this local
    // dialog.
    if (dialogs.show_modal_dialog(dialog) == wxID_OK) dialog.store_settings(config);
}
