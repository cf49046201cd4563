/*
 * Asks for two numbers with a pair of labelled spin controls. The constructor gives them
 * placeholder labels and a range of 0 to 1000; set_values then adapts both to the case at hand and
 * must run before the dialog is shown. The results are read straight from the controls.
 */
#include "dialogs/kvn_dialog_getreindex_values.h"

#include <wx/button.h>
#include <wx/intl.h>
#include <wx/sizer.h>
#include <wx/spinctrl.h>
#include <wx/stattext.h>

namespace {
constexpr int reindex_border_px = 5;
constexpr int reindex_spin_min_width_px = 100;
}  // namespace

// clang-format off
wxBEGIN_EVENT_TABLE(kvn_dialog_getreindex_values, wxDialog)
    EVT_SPINCTRL(wxID_ANY, kvn_dialog_getreindex_values::OnCtrlA)
wxEND_EVENT_TABLE()
// clang-format on

kvn_dialog_getreindex_values::kvn_dialog_getreindex_values(wxWindow* parent, wxWindowID id, const wxString& title,
                                                           const wxPoint& position, const wxSize& size, long)
    : wxDialog(parent, id, title, position, size, wxDEFAULT_DIALOG_STYLE, "dialog") {
    // Replaces the title passed in, so the caller's text never stays.
    SetTitle(wxGetTranslation("Re-Index Values"));
    first_label_ = new wxStaticText(this, wxID_ANY, "-");
    first_ = new wxSpinCtrl(this, wxID_ANY, "1", wxDefaultPosition, wxDefaultSize, wxSP_ARROW_KEYS, 0, 1000, 1);
    second_label_ = new wxStaticText(this, wxID_ANY, "-");
    second_ = new wxSpinCtrl(this, wxID_ANY, "1", wxDefaultPosition, wxDefaultSize, wxSP_ARROW_KEYS, 0, 1000, 1);
    first_->SetMinSize(wxSize(reindex_spin_min_width_px, -1));
    second_->SetMinSize(wxSize(reindex_spin_min_width_px, -1));

    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(first_label_, 0, wxALL | wxALIGN_CENTER_VERTICAL, reindex_border_px);
    row->Add(first_, 0, wxALL, reindex_border_px);
    row->Add(second_label_, 0, wxALL | wxALIGN_CENTER_VERTICAL, reindex_border_px);
    row->Add(second_, 0, wxALL, reindex_border_px);

    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->Add(new wxButton(this, wxID_OK), 0, wxALL, reindex_border_px);
    buttons->Add(new wxButton(this, wxID_CANCEL), 0, wxALL, reindex_border_px);

    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(row, 0, wxEXPAND);
    column->Add(buttons, 0, wxALIGN_CENTER_HORIZONTAL);
    SetSizerAndFit(column);
}

void kvn_dialog_getreindex_values::set_values(const wxString& first_label, const wxString& second_label,
                                              const range& first, const range& second) {
    first_label_->SetLabel(first_label);
    second_label_->SetLabel(second_label);
    // The range goes first because a spin control holds its value within the current range: with 0
    // to 1000 still set, a value of 2000 meant for a range up to 5000 would not survive.
    first_->SetRange(first.minimum, first.maximum);
    first_->SetValue(first.value);
    second_->SetRange(second.minimum, second.maximum);
    second_->SetValue(second.value);
    Layout();
    // The new labels may be wider or narrower than the "-" the constructor measured, so the dialog
    // is sized again around them.
    GetSizer()->Fit(this);
}

// Catches both spin controls, as the table entry uses wxID_ANY. It is virtual, so a derived dialog
// can react to changes without a table of its own.
void kvn_dialog_getreindex_values::OnCtrlA(wxSpinEvent& event) { event.Skip(); }
