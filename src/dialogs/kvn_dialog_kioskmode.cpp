#include "dialogs/kvn_dialog_kioskmode.h"

#include <wx/button.h>
#include <wx/intl.h>
#include <wx/sizer.h>
#include <wx/textctrl.h>

#include "dialogs/kvn_password_protector.h"

namespace {
constexpr int kiosk_dialog_border_px = 10;
constexpr int kiosk_password_width_px = 240;
}  // namespace

kvn_dialog_kioskmode::kvn_dialog_kioskmode(wxWindow* parent, wxWindowID id, const wxString& title,
                                           const wxPoint& position, const wxSize& size, long style)
    : wxDialog(parent, id, title, position, size, style) {
    password_ = new wxTextCtrl(this, wxID_ANY, wxEmptyString, wxDefaultPosition, wxSize(kiosk_password_width_px, -1),
                               wxTE_PASSWORD);
    auto* end_button = new wxButton(this, wxID_ANY, wxGetTranslation("End Kiosk Mode"));
    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(password_, 0, wxALL | wxEXPAND, kiosk_dialog_border_px);
    column->Add(end_button, 0, (wxALL & ~wxTOP) | wxALIGN_CENTER_HORIZONTAL, kiosk_dialog_border_px);
    SetSizerAndFit(column);

    end_button->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { end_kiosk_mode(); });
    end_button->SetDefault();  // Enter in the field presses it
    password_->SetFocus();
}

void kvn_dialog_kioskmode::end_kiosk_mode() {
    kvn_password_protector protector(GetParent());  // checks without being shown
    protector.set_entry_text(password_->GetValue());
    left_kiosk_mode_ = protector.load_password();
    if (IsModal()) EndModal(left_kiosk_mode_ ? wxID_OK : wxID_CANCEL);
}
