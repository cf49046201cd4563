/*
 * Pairs a text control with a spin button so that a field holds a whole number yet accepts typed
 * arithmetic. value_ is the last accepted number, and the text may differ from it until losing
 * focus or pressing Enter runs evaluate_text. That either takes a new number or writes the old one
 * back. Evaluation and the arrows both end in SetValue(int), which brings number, button and text
 * into step.
 */
#include "dialogs/kvn_wxspinctrl.h"

#include <wx/sizer.h>
#include <wx/spinbutt.h>
#include <wx/textctrl.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "foundation/desktop/kvn_messagebox.h"
#include "foundation/math/kvn_muparser.h"
#include "foundation/text/kvn_c_numeric_scope.h"

kvn_wxspinctrl::kvn_wxspinctrl(wxWindow* parent, kvn_modal_dialogs& dialogs, kvn_config& config, wxWindowID id,
                               const wxString& value, const wxPoint& position, const wxSize& size, long style,
                               int minimum, int maximum, int initial, const wxString& name)
    : wxPanel(parent, id, position, size, wxTAB_TRAVERSAL | wxNO_BORDER, name),
      dialogs_(dialogs),
      config_(config),
      minimum_(std::min(minimum, maximum)),
      maximum_(std::max(minimum, maximum)),
      value_(std::clamp(initial, minimum_, maximum_)) {
    // Of style only wxTE_PROCESS_ENTER is passed on; without it the text control sends no
    // wxEVT_TEXT_ENTER, so the handler below is bound under the same condition.
    text_ = new wxTextCtrl(this, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize, style & wxTE_PROCESS_ENTER);
    button_ = new wxSpinButton(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxSP_VERTICAL | wxSP_ARROW_KEYS);
    button_->SetRange(minimum_, maximum_);
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(text_, 1, wxEXPAND);
    row->Add(button_, 0, wxEXPAND);
    SetSizerAndFit(row);
    text_->Bind(wxEVT_KILL_FOCUS, &kvn_wxspinctrl::OnKillFocus, this);
    if (style & wxTE_PROCESS_ENTER) text_->Bind(wxEVT_TEXT_ENTER, &kvn_wxspinctrl::OnTextEnter, this);
    button_->Bind(wxEVT_SPIN, &kvn_wxspinctrl::on_spin, this);
    SetValue(value_);
    // This picks the text overload: with initial 5 and value "2*4" the field reads 2*4 while
    // GetValue() stays 5 until the text is evaluated.
    if (!value.empty()) SetValue(value);
}

void kvn_wxspinctrl::SetValue(int value) {
    value_ = std::clamp(value, minimum_, maximum_);
    button_->SetValue(value_);
    // ChangeValue sends no wxEVT_TEXT, so setting the number from code does not look like typing.
    text_->ChangeValue(wxString::Format("%d", value_));
}

void kvn_wxspinctrl::SetValue(const wxString& text) { text_->ChangeValue(text); }

// Setting the value again clamps it into the new range (50 becomes 10 in 0..10) and replaces any
// text not yet evaluated.
void kvn_wxspinctrl::SetRange(int minimum, int maximum) {
    minimum_ = std::min(minimum, maximum);
    maximum_ = std::max(minimum, maximum);
    button_->SetRange(minimum_, maximum_);
    SetValue(value_);
}

void kvn_wxspinctrl::evaluate_text() {
    double result = 0.0;
    try {
        // The parser reads numbers with a C locale of its own thread only.
        const kvn_c_numeric_scope c_numbers;
        mu::Parser parser;
        parser.SetExpr(std::string(text_->GetValue().utf8_str()));
        result = parser.Eval();
    } catch (const mu::Parser::exception_type& error) {
        kvn_messagebox(dialogs_, config_, nullptr, wxString::FromUTF8(error.GetMsg()), wxEmptyString, wxOK).ShowModal();
        SetValue(value_);
        return;
    }
    // A NaN would pass through std::clamp unchanged, and its conversion to int is undefined.
    if (!std::isfinite(result)) {
        // Division by zero and the like: nothing to take.
        SetValue(value_);
        return;
    }
    // Clamping comes before the cast, as a double beyond int's range cannot be converted. In a
    // range of 0..100, "7/2" gives 3 and "1e12" gives 100.
    const double cut = std::trunc(std::clamp(result, double(minimum_), double(maximum_)));
    SetValue(static_cast<int>(cut));
}

void kvn_wxspinctrl::OnKillFocus(wxFocusEvent& event) {
    evaluate_text();
    event.Skip();  // the text control still needs the toolkit's own handling
}

void kvn_wxspinctrl::OnTextEnter(wxCommandEvent&) { evaluate_text(); }

// The arrows count from the button's own position, which SetValue(int) keeps equal to value_, not
// from text still waiting to be evaluated.
void kvn_wxspinctrl::on_spin(wxSpinEvent& event) { SetValue(event.GetPosition()); }
