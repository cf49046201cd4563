// kvn_dialog_intcontrol: the "Number Settings" dialog of the integer
// control. The user picks what the control holds (a plain number, or a
// number drawn from a pool text such as "1,2,3x4,2-4") and enters it: the
// number in a spin field, the pool in a text field, or, for controls that
// hold a time, the time as text with the format it is shown in.
//
// The control sets the dialog up through its fields and operations before
// showing it modally and reads the answer from get_result_text and the
// choices afterwards; OK ends it with wxID_OK.
//
// GUI thread only.
#pragma once
#include <wx/dialog.h>
#include <wx/string.h>

class wxChoice;
class wxSpinCtrl;
class wxTextCtrl;

class kvn_dialog_intcontrol : public wxDialog {
public:
    // Selections of type_choice.
    static constexpr int type_number = 0;
    static constexpr int type_pool = 1;

    // Two update_controls causes: the stored state (value text, format, time
    // flag) decides, or the user chose another type in type_choice.
    static constexpr int update_from_state = 0;
    static constexpr int update_from_type_choice = 1;

    kvn_dialog_intcontrol(wxWindow* parent, wxWindowID id, const wxString& title,
                          const wxPoint& position = wxDefaultPosition, const wxSize& size = wxDefaultSize,
                          long style = wxDEFAULT_DIALOG_STYLE);

    // The pool type is selected.
    bool is_pool_selected() const;
    // Offers the pool type or not (type choice and pool field), then fits the
    // dialog and updates the controls from the stored state.
    void set_pool_allowed(bool allowed);
    // Stores the text the control holds; a text that is not a fixed number
    // (a pool) also puts the number its beginning spells into number_field.
    void set_value_text(const wxString& text);
    // Selects the type (update_from_state: the pool when pools are allowed
    // and the stored value text is no fixed number; the format choice then
    // shows format_selection), then enables, focuses and selects the one
    // field of that type: the pool field (filled with the stored text), the
    // time field when time_flag is set, else the number field.
    void update_controls(int cause);
    // The answer: for a number the time field's text (time_flag) or the
    // number field's value; for a pool the pool field's text.
    wxString get_result_text() const;

    // The controls, as the integer control sets them up and reads them.
    wxSpinCtrl* number_field = nullptr;
    wxChoice* type_choice = nullptr;
    wxTextCtrl* pool_field = nullptr;
    wxTextCtrl* time_field = nullptr;
    // 0 "Milliseconds", 1 "Standard Time", 2 "SMTPE".
    wxChoice* format_choice = nullptr;
    // Set by the control before it shows the dialog.
    int format_selection = 0;
    bool time_flag = false;

private:
    void build_controls();
    void select_field(wxTextCtrl* field);

    wxString value_text;
    bool pool_allowed = false;
};
