// kvn_jsconsole: the modeless window "Javascript Console" that shows what
// the program's scripts print and the errors of their handlers and
// compilations: a multi-line text that fills the window, and a row with
// "Close" (the default button with the focus) and "Clear". "Close" and the
// close box only hide the window; the text stays until "Clear" or the
// window goes.
//
// The text keeps the newest text_limit characters: an append that passes it
// drops whole lines from the top (a script that fails every frame would
// otherwise grow it without end and slow every later append).
//
// Made, fed and shown by kvn_js_console_service. GUI thread only.
#pragma once
#include <wx/dialog.h>

class wxTextCtrl;

class kvn_jsconsole : public wxDialog {
public:
    static constexpr int id_clear = 7035;
    // 1 MiB of text (a script's ASCII text takes a byte a character).
    static constexpr long text_limit = 1024L * 1024L;

    // The title and style passed are not used: the window is "Javascript
    // Console" with the default dialog style, 500 x 300 device-independent
    // pixels.
    kvn_jsconsole(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& position = wxDefaultPosition,
                  const wxSize& size = wxDefaultSize, long style = wxDEFAULT_DIALOG_STYLE);

    // Appends text unchanged (no line break, stamp or prefix), then keeps
    // the newest text_limit characters.
    void append_text(const wxString& text);

    // "Clear": empties the text.
    void OnClear(wxCommandEvent& event);

    wxTextCtrl* text_field() const { return text_; }

private:
    // Drops whole lines from the top until the text is within text_limit;
    // a last line longer than the limit keeps its newest part.
    void keep_newest_text();

    wxTextCtrl* text_ = nullptr;

    wxDECLARE_EVENT_TABLE();
};
