/*
 * Offers a list of prepared shows and a password field that ends kiosk mode. Choosing an entry
 * only updates the description; select_show runs its command after the password guard, and
 * end_kiosk_mode checks the typed password and records the result. Both close the dialog with
 * wxID_OK, so the caller must ask has_left_kiosk_mode() and not rely on the return code.
 */
#include "dialogs/kvn_dialog_kioskmode.h"

#include <wx/button.h>
#include <wx/choice.h>
#include <wx/intl.h>
#include <wx/sizer.h>
#include <wx/textctrl.h>

#include "dialogs/kvn_access_guard.h"
#include "dialogs/kvn_password_protector.h"

wxBEGIN_EVENT_TABLE(kvn_dialog_kioskmode, wxDialog)
    EVT_CHOICE(kvn_dialog_kioskmode::show_choice_id, kvn_dialog_kioskmode::OnShowChoice)
    EVT_BUTTON(kvn_dialog_kioskmode::end_kiosk_mode_id, kvn_dialog_kioskmode::OnEndKioskMode)
    EVT_BUTTON(kvn_dialog_kioskmode::select_id, kvn_dialog_kioskmode::OnSelectShow)
wxEND_EVENT_TABLE()

namespace {
constexpr int border_px = 5;
constexpr int choice_min_width_px = 300;
constexpr int description_min_width_px = 300;
constexpr int description_min_height_px = 200;
}  // namespace

kvn_dialog_kioskmode::kvn_dialog_kioskmode(wxWindow* parent, kvn_modal_dialogs& dialogs, command_runner run_command,
                                           std::vector<t_kvn_kioskmode_entry> entries, wxWindowID id,
                                           const wxString& /*title*/, const wxPoint& position, const wxSize& size,
                                           long style)
    : wxDialog(parent, id, wxGetTranslation("Kiosk Mode"), position, size, style),
      dialogs_(dialogs),
      run_command_(std::move(run_command)),
      entries_(std::move(entries)) {
    auto* shows = new wxStaticBoxSizer(wxVERTICAL, this, wxGetTranslation("Select show"));
    choice_ = new wxChoice(shows->GetStaticBox(), show_choice_id);
    choice_->SetMinSize(wxSize(choice_min_width_px, -1));
    description_ = new wxTextCtrl(shows->GetStaticBox(), wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize,
                                  wxTE_MULTILINE | wxTE_READONLY);
    description_->SetMinSize(wxSize(description_min_width_px, description_min_height_px));
    auto* select = new wxButton(shows->GetStaticBox(), select_id, wxGetTranslation("Select"));
    shows->Add(choice_, 0, wxALL | wxEXPAND, border_px);
    shows->Add(description_, 1, wxALL | wxEXPAND, border_px);
    shows->Add(select, 0, wxALL | wxALIGN_CENTER_HORIZONTAL, border_px);

    auto* leave = new wxStaticBoxSizer(wxHORIZONTAL, this, wxGetTranslation("Leave Kiosk Mode"));
    password_ =
        new wxTextCtrl(leave->GetStaticBox(), wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize, wxTE_PASSWORD);
    auto* end_button = new wxButton(leave->GetStaticBox(), end_kiosk_mode_id, wxGetTranslation("End Kiosk Mode"));
    leave->Add(password_, 1, wxALL | wxEXPAND, border_px);
    leave->Add(end_button, 0, wxALL, border_px);

    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(shows, 1, wxALL | wxEXPAND, border_px);
    column->Add(leave, 0, wxALL | wxEXPAND, border_px);
    SetSizerAndFit(column);
    CentreOnParent();

    // Appended in order to an unsorted control, so a position in the list is also the index into
    // entries_; the handlers depend on this.
    for (const t_kvn_kioskmode_entry& entry : entries_) choice_->Append(entry.title);
    choice_->SetSelection(entries_.empty() ? wxNOT_FOUND : 0);
    // Selecting from code sends no choice event, so the first description is filled in by hand.
    show_choice_changed();
    end_button->SetDefault();  // Enter in the field presses it
    password_->SetFocus();
}

void kvn_dialog_kioskmode::show_choice_changed() {
    const int selected = choice_->GetSelection();
    // With no entries the selection is wxNOT_FOUND, which is negative; the test for that comes
    // before the cast, which would turn it into a huge index.
    if (selected < 0 || static_cast<std::size_t>(selected) >= entries_.size()) return;
    description_->ChangeValue(entries_[static_cast<std::size_t>(selected)].description);
}

void kvn_dialog_kioskmode::select_show() {
    const int selected = choice_->GetSelection();
    if (selected < 0 || static_cast<std::size_t>(selected) >= entries_.size()) return;
    // The guard stands before the command, so a refusal has no effect beyond the question itself.
    if (!kvn_access_granted(dialogs_)) return;  // the dialog stays open
    // Runs while the dialog is still open, and the dialog closes even when no runner was given.
    if (run_command_) run_command_(entries_[static_cast<std::size_t>(selected)].command);
    // EndModal is valid only during ShowModal; the check lets the method be called on a dialog
    // that is not shown modally.
    if (IsModal()) EndModal(wxID_OK);
}

void kvn_dialog_kioskmode::end_kiosk_mode() {
    kvn_password_protector protector(GetParent());  // checks without being shown
    protector.set_entry_text(password_->GetValue());
    // A wrong password leaves this false, yet the dialog still closes; the user has to open it
    // again for another try.
    left_kiosk_mode_ = protector.load_password();
    if (IsModal()) EndModal(wxID_OK);
}

void kvn_dialog_kioskmode::OnShowChoice(wxCommandEvent&) { show_choice_changed(); }

void kvn_dialog_kioskmode::OnEndKioskMode(wxCommandEvent&) { end_kiosk_mode(); }

void kvn_dialog_kioskmode::OnSelectShow(wxCommandEvent&) { select_show(); }
