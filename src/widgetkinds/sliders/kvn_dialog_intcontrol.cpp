/*
 * Builds the dialog's controls once and keeps exactly one of the three entry fields enabled. The
 * setters store state and then call update_controls, which derives the type from that state; a
 * choice made by the user reaches the same function with the other cause and leaves the typed
 * texts alone. get_result_text reads the controls themselves, not the stored text, so the answer
 * is what the user last entered.
 */
#include "widgetkinds/sliders/kvn_dialog_intcontrol.h"

#include <wx/button.h>
#include <wx/choice.h>
#include <wx/sizer.h>
#include <wx/spinctrl.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <string>

#include "foundation/report/kvn_translation.h"
#include "foundation/text/kvn_number_text.h"

namespace {

constexpr int intcontrol_dialog_border = 8;

bool intcontrol_dialog_is_fixed_number(const wxString& text) {
    return kvn_number_text::is_signed_digits(std::string(text.utf8_str()));
}

}  // namespace

kvn_dialog_intcontrol::kvn_dialog_intcontrol(wxWindow* parent, wxWindowID id, const wxString& title,
                                             const wxPoint& position, const wxSize& size, long style)
    : wxDialog(parent, id, title, position, size, style) {
    // The controls must exist before the handler is bound to type_choice.
    build_controls();
    type_choice->Bind(wxEVT_CHOICE, [this](wxCommandEvent&) { update_controls(update_from_type_choice); });
}

void kvn_dialog_intcontrol::build_controls() {
    type_choice = new wxChoice(this, wxID_ANY);
    // The order of the entries has to match type_number (0) and type_pool (1), as selections are
    // compared with these.
    type_choice->Append(translate("Number"));
    type_choice->Append(translate("Random number from pool"));
    type_choice->SetSelection(type_number);
    // wxSpinCtrl starts with the range 0 to 100; other numbers need a range set on this public
    // field first.
    number_field = new wxSpinCtrl(this, wxID_ANY);
    pool_field = new wxTextCtrl(this, wxID_ANY);
    time_field = new wxTextCtrl(this, wxID_ANY);
    format_choice = new wxChoice(this, wxID_ANY);
    // The positions in this list are the values of format_selection.
    for (const char* format : {"Milliseconds", "Standard Time", "SMTPE"}) format_choice->Append(translate(format));
    format_choice->SetSelection(0);

    auto* fields = new wxFlexGridSizer(2, intcontrol_dialog_border, intcontrol_dialog_border);
    fields->AddGrowableCol(1);
    const auto add_row = [this, fields](const char* label, wxWindow* control) {
        fields->Add(new wxStaticText(this, wxID_ANY, translate(label)), 0, wxALIGN_CENTER_VERTICAL);
        fields->Add(control, 1, wxEXPAND);
    };
    add_row("Type", type_choice);
    add_row("Number", number_field);
    add_row("Pool", pool_field);
    add_row("Time", time_field);
    add_row("Display format", format_choice);

    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(fields, 1, wxEXPAND | wxALL, intcontrol_dialog_border);
    column->Add(CreateStdDialogButtonSizer(wxOK | wxCANCEL), 0, wxEXPAND | wxALL, intcontrol_dialog_border);
    // The dialog takes over the sizers, and as parent it also deletes the controls.
    SetSizerAndFit(column);
}

bool kvn_dialog_intcontrol::is_pool_selected() const { return type_choice->GetSelection() != type_number; }

void kvn_dialog_intcontrol::set_pool_allowed(bool allowed) {
    // Stored first, because update_controls below reads it to pick the type.
    pool_allowed = allowed;
    type_choice->Enable(allowed);
    pool_field->Enable(allowed);
    Fit();
    update_controls(update_from_state);
}

void kvn_dialog_intcontrol::set_value_text(const wxString& text) {
    value_text = text;
    if (!intcontrol_dialog_is_fixed_number(text))
        number_field->SetValue(kvn_number_text::to_int(std::string(text.utf8_str())));
    update_controls(update_from_state);
}

void kvn_dialog_intcontrol::update_controls(int cause) {
    int type = type_choice->GetSelection();
    if (cause == update_from_state) {
        // With pools allowed, "1,2,3x4" selects the pool and "12" the number. SetSelection sends
        // no choice event, so the handler does not run again.
        type = pool_allowed && !intcontrol_dialog_is_fixed_number(value_text) ? type_pool : type_number;
        type_choice->SetSelection(type);
        format_choice->SetSelection(format_selection);
    }
    number_field->Disable();
    time_field->Disable();
    pool_field->Disable();
    if (type == type_pool) {
        // Filled from the stored text only on a state update; switching types back and forth keeps
        // what the user typed.
        if (cause == update_from_state) pool_field->SetValue(value_text);
        select_field(pool_field);
    } else if (time_flag) {
        select_field(time_field);
    } else {
        number_field->Enable();
        number_field->SetFocus();
        // The pair -1, -1 selects the whole content; a spin control is no wxTextCtrl, so
        // select_field cannot take it.
        number_field->SetSelection(-1, -1);
    }
}

void kvn_dialog_intcontrol::select_field(wxTextCtrl* field) {
    field->Enable();
    field->SetFocus();
    field->SelectAll();
}

wxString kvn_dialog_intcontrol::get_result_text() const {
    switch (type_choice->GetSelection()) {
        case type_number: return time_flag ? time_field->GetValue() : wxString::Format("%d", number_field->GetValue());
        case type_pool: return pool_field->GetValue();
        // Reached when no type is selected.
        default: return wxString();
    }
}
