#include "dialogs/kvn_jsconsole.h"

#include <wx/button.h>
#include <wx/intl.h>
#include <wx/sizer.h>
#include <wx/textctrl.h>

namespace {
constexpr int console_border_px = 2;
constexpr int console_width_dip = 500;
constexpr int console_height_dip = 300;
}  // namespace

// clang-format off
wxBEGIN_EVENT_TABLE(kvn_jsconsole, wxDialog)
    EVT_BUTTON(kvn_jsconsole::id_clear, kvn_jsconsole::OnClear)
wxEND_EVENT_TABLE()
// clang-format on

kvn_jsconsole::kvn_jsconsole(wxWindow* parent, wxWindowID id, const wxString&, const wxPoint& position,
                             const wxSize& size, long)
    : wxDialog(parent, id, wxEmptyString, position, size, wxDEFAULT_DIALOG_STYLE, "dialog") {
    SetSize(FromDIP(wxSize(console_width_dip, console_height_dip)));
    SetTitle(wxGetTranslation("Javascript Console"));

    text_ = new wxTextCtrl(this, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize, wxTE_MULTILINE,
                           wxDefaultValidator, "text");
    auto* close = new wxButton(this, wxID_OK, wxGetTranslation("Close"));
    auto* clear = new wxButton(this, id_clear, wxGetTranslation("Clear"));

    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->Add(close, 0, wxALL, console_border_px);
    buttons->Add(clear, 0, wxALL, console_border_px);
    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(text_, 1, wxALL | wxEXPAND, console_border_px);
    column->Add(buttons, 0, wxALIGN_CENTER_HORIZONTAL);
    SetSizer(column);
    Layout();

    close->SetDefault();
    close->SetFocus();
}

void kvn_jsconsole::append_text(const wxString& text) {
    text_->AppendText(text);
    keep_newest_text();
}

void kvn_jsconsole::keep_newest_text() {
    const long length = text_->GetLastPosition();
    if (length <= text_limit) return;
    const long excess = length - text_limit;
    // The first line that starts at or after the excess stays. Lines are
    // found by position (reading the text back would copy all of it at
    // every append).
    long column = 0;
    long line = 0;
    long cut = excess;
    if (text_->PositionToXY(excess, &column, &line) && column != 0) {
        const long next_line = text_->XYToPosition(0, line + 1);
        // A newest line longer than the limit keeps its newest part.
        if (next_line > 0 && next_line < length) cut = next_line;
    }
    text_->Remove(0, cut);
    text_->SetInsertionPointEnd();
}

void kvn_jsconsole::OnClear(wxCommandEvent&) { text_->Clear(); }
