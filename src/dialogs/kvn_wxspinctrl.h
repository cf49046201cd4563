// kvn_wxspinctrl: the integer field of the window settings into which the
// operator may type an arithmetic expression ("1920*2", "1080/2+10"). When
// the field loses the keyboard focus (or Enter is pressed in a field made
// with wxTE_PROCESS_ENTER) the text is evaluated: the result, cut toward
// zero and clamped into the field's range, becomes the value. A text the
// parser rejects shows the parser's message in the program's message box
// and the field returns to the value it last accepted.
//
// The toolkit's spin field on this platform refuses every typed character
// that is not part of a number, so the field is a text control beside a
// spin button, with the spin field's interface.
//
// GUI thread only. The modal dialogs and the store (where the box keeps its
// place) must outlive the field.
#pragma once
#include <wx/panel.h>

class kvn_config;
class kvn_modal_dialogs;
class wxFocusEvent;
class wxSpinButton;
class wxSpinEvent;
class wxTextCtrl;

class kvn_wxspinctrl : public wxPanel {
public:
    kvn_wxspinctrl(wxWindow* parent, kvn_modal_dialogs& dialogs, kvn_config& config, wxWindowID id,
                   const wxString& value, const wxPoint& position, const wxSize& size, long style, int minimum,
                   int maximum, int initial, const wxString& name = "wxSpinCtrl");

    int GetValue() const { return value_; }
    // Sets the value, clamped into the range; the text shows it.
    void SetValue(int value);
    // Puts text into the field as if typed; the value changes only when the
    // text is evaluated.
    void SetValue(const wxString& text);
    void SetRange(int minimum, int maximum);
    int GetMin() const { return minimum_; }
    int GetMax() const { return maximum_; }
    wxTextCtrl* text_field() const { return text_; }

    // Evaluates the field's text (above).
    void evaluate_text();

private:
    void OnKillFocus(wxFocusEvent& event);
    void OnTextEnter(wxCommandEvent& event);
    void on_spin(wxSpinEvent& event);

    kvn_modal_dialogs& dialogs_;
    kvn_config& config_;
    wxTextCtrl* text_ = nullptr;
    wxSpinButton* button_ = nullptr;
    int minimum_;
    int maximum_;
    int value_;
};
