/*
 * Shows one number field per capture control and reports only the values the user changed. The
 * constructor builds the fields in the order of the controls, and changed_values() relies on that
 * shared index to compare each field with its starting value. show_pages() runs the whole
 * sequence: build, show modally and, after OK, pass on the changes.
 */
#include "dialogs/kvn_dialog_capture_properties.h"

#include <wx/button.h>
#include <wx/intl.h>
#include <wx/sizer.h>
#include <wx/spinctrl.h>
#include <wx/stattext.h>

#include "foundation/desktop/kvn_modal_dialogs.h"

namespace {
constexpr int properties_border = 5;
}

kvn_dialog_capture_properties::kvn_dialog_capture_properties(wxWindow* parent, const wxString& caption,
                                                             std::vector<kvn_capture_control> controls)
    : wxDialog(parent, wxID_ANY, caption, wxPoint(0, 0)), controls_(std::move(controls)) {
    auto* grid = new wxFlexGridSizer(2, 0, 0);
    grid->AddGrowableCol(1);
    // Runs over the member, because the controls parameter has already been moved from.
    for (const kvn_capture_control& control : controls_) {
        grid->Add(new wxStaticText(this, wxID_ANY, wxString::FromUTF8(control.name)), 0,
                  wxALL | wxALIGN_CENTER_VERTICAL, properties_border);
        auto* field = new wxSpinCtrl(this, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize, wxSP_ARROW_KEYS,
                                     control.minimum, control.maximum, control.value);
        grid->Add(field, 0, wxALL | wxEXPAND, properties_border);
        // Exactly one field per control keeps both vectors in step.
        fields_.push_back(field);
    }
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->Add(new wxButton(this, wxID_OK), 0, wxALL, properties_border);
    buttons->Add(new wxButton(this, wxID_CANCEL), 0, wxALL, properties_border);
    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(grid, 1, wxEXPAND);
    column->Add(buttons, 0, wxALIGN_RIGHT);
    SetSizerAndFit(column);
}

std::vector<std::pair<std::uint32_t, std::int32_t>> kvn_dialog_capture_properties::changed_values() const {
    std::vector<std::pair<std::uint32_t, std::int32_t>> changed;
    // A control that started at 40 and now shows 55 is reported as its id with 55; one set back to
    // 40 is left out.
    for (std::size_t i = 0; i < controls_.size(); ++i)
        if (fields_[i]->GetValue() != controls_[i].value) changed.emplace_back(controls_[i].id, fields_[i]->GetValue());
    return changed;
}

void kvn_dialog_capture_properties::show_pages(wxWindow* parent, kvn_modal_dialogs& dialogs, const std::string& caption,
                                               const std::vector<kvn_capture_control>& controls,
                                               const change_function& change) {
    kvn_dialog_capture_properties dialog(parent, wxGetTranslation(wxString::FromUTF8(caption)), controls);
    // Any other ending drops the edits, and change is not called.
    if (dialogs.show_modal_dialog(dialog) != wxID_OK) return;
    for (const auto& [id, value] : dialog.changed_values()) change(id, value);
}
