/*
 * Builds a two-column form for a capture device and corrects the user's state choice as soon as it
 * is made. The caller puts data in and takes it out through the small setters, getters and field
 * accessors; nothing is stored here beyond what the controls hold, so the name label doubles as
 * the device name the rules test. State texts are compared in translated form throughout.
 */
#include "dialogs/kvn_dialog_livedevice_settings.h"

#include <wx/button.h>
#include <wx/choice.h>
#include <wx/intl.h>
#include <wx/sizer.h>
#include <wx/spinctrl.h>
#include <wx/stattext.h>

#include "foundation/desktop/kvn_modal_dialogs.h"

namespace {

constexpr int livedevice_border = 5;
const wxString own_virtual_camera_name = "Kovanta_01";

// The zeros around highest are, in order, the style, the lowest value and the start value, so a
// field runs from 0 to highest and shows 0 until the caller fills it.
wxSpinCtrl* number_field(wxWindow* parent, int highest) {
    return new wxSpinCtrl(parent, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize, 0, 0, highest, 0);
}

}  // namespace

kvn_dialog_livedevice_settings::kvn_dialog_livedevice_settings(kvn_modal_dialogs& dialogs, wxWindow* parent,
                                                               wxWindowID id, const wxString&, const wxPoint& position,
                                                               const wxSize& size, long style)
    : wxDialog(parent, id, wxGetTranslation("Live Devices"), position, size, style), dialogs_(dialogs) {
    // A long text reserves room for long device names.
    name_ = new wxStaticText(this, wxID_ANY, "Device name placeholder for long device names");
    wxArrayString states;
    // The items hold translated texts, so whoever selects or compares a state has to translate it
    // too. "known" comes first because index 0 is selected below.
    for (const char* state : {"known", "unknown", "fail"}) states.Add(wxGetTranslation(state));
    state_ = new wxChoice(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, states);
    state_->SetSelection(0);
    width_label_ = new wxStaticText(this, wxID_ANY, wxGetTranslation("Capture Width"));
    height_label_ = new wxStaticText(this, wxID_ANY, wxGetTranslation("Capture Height"));
    rate_label_ = new wxStaticText(this, wxID_ANY, wxGetTranslation("Capture Frames per Second"));
    width_ = number_field(this, 5000);
    height_ = number_field(this, 5000);
    rate_ = number_field(this, 1000);

    // Cells fill row by row in the order of the Add calls: name and state, three label and field
    // pairs, then the two buttons, 10 cells for 5 rows of 2.
    auto* grid = new wxFlexGridSizer(5, 2, 0, 0);
    grid->AddGrowableCol(0);
    grid->AddGrowableCol(1);
    const int label_flags = wxALL | wxALIGN_CENTER_VERTICAL;
    grid->Add(name_, 0, label_flags, livedevice_border);
    grid->Add(state_, 0, wxALL | wxEXPAND, livedevice_border);
    grid->Add(width_label_, 0, label_flags, livedevice_border);
    grid->Add(width_, 0, wxALL | wxEXPAND, livedevice_border);
    grid->Add(height_label_, 0, label_flags, livedevice_border);
    grid->Add(height_, 0, wxALL | wxEXPAND, livedevice_border);
    grid->Add(rate_label_, 0, label_flags, livedevice_border);
    grid->Add(rate_, 0, wxALL | wxEXPAND, livedevice_border);
    const int button_flags = wxALL | wxALIGN_CENTER_VERTICAL | wxALIGN_CENTER_HORIZONTAL;
    grid->Add(new wxButton(this, wxID_OK), 0, button_flags, livedevice_border);
    grid->Add(new wxButton(this, wxID_CANCEL), 0, button_flags, livedevice_border);
    SetSizerAndFit(grid);
    state_->Bind(wxEVT_CHOICE, &kvn_dialog_livedevice_settings::OnStateChoice, this);
    Centre();
}

void kvn_dialog_livedevice_settings::OnStateChoice(wxCommandEvent& event) {
    // Setting the selection from code sends no choice event, so these corrections do not call the
    // handler again. For "Kovanta_01" a choice of "fail" passes through "unknown" and ends as
    // "known".
    if (state_->GetStringSelection() == wxGetTranslation("fail")) select_state(wxGetTranslation("unknown"));
    if (device_name() == own_virtual_camera_name) {
        select_state(wxGetTranslation("known"));
        dialogs_.show_message_box(this, wxGetTranslation("Disable Feedback in 'Streaming' Tab"),
                                  wxGetTranslation("Disable Feedback"), wxOK | wxCENTRE, wxDefaultPosition);
    }
    event.Skip();
}

// SetLabelText escapes "&" and GetLabelText undoes it, so a device named "A&B" reads back
// unchanged and still compares equal to its stored name.
void kvn_dialog_livedevice_settings::set_device_name(const wxString& name) { name_->SetLabelText(name); }

wxString kvn_dialog_livedevice_settings::device_name() const { return name_->GetLabelText(); }

void kvn_dialog_livedevice_settings::select_state(const wxString& state) {
    const int index = state_->FindString(state, true);
    if (index != wxNOT_FOUND) state_->SetSelection(index);
}

wxString kvn_dialog_livedevice_settings::state() const { return state_->GetStringSelection(); }

void kvn_dialog_livedevice_settings::show_capture_fields(bool shown) {
    // Only visibility changes: hidden fields keep their numbers and can still be read.
    for (wxWindow* control :
         std::initializer_list<wxWindow*>{width_label_, height_label_, rate_label_, width_, height_, rate_})
        control->Show(shown);
}
