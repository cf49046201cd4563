// The External IO dialog's action script editor (a JavaScript source editor
// with colours, folding, indentation and completions of the script
// interface) and its "Show Javascript Console" box.
#include <wx/checkbox.h>
#include <wx/stc/stc.h>

#include <exception>
#include <string>
#include <vector>

#include "dialogs/kvn_IOdialog.h"
#include "dialogs/kvn_js_console_service.h"
#include "dialogs/kvn_script_completion.h"
#include "foundation/report/kvn_report.h"

namespace {

constexpr const char* editor_fault = "S022: Severe fault in wxstc";
// The lexer for C-like languages, which serves for JavaScript.
constexpr int javascript_lexer = wxSTC_LEX_CPP;
constexpr int line_number_margin = 0;
constexpr int fold_margin = 1;
constexpr int line_number_margin_px = 30;
constexpr int fold_margin_px = 15;
constexpr int caret_period_ms = 500;
// At least this many characters of a word before the caret open the list.
constexpr int completion_min_typed = 3;

// Sets the seven markers Scintilla uses for folding. A closed block shows an arrow to the right
// and an open one an arrow down, at nested levels too; the connecting lines and tails are left
// empty.
void define_fold_markers(wxStyledTextCtrl& editor) {
    const wxColour grey(100, 100, 100);
    const wxColour white("WHITE");
    editor.MarkerDefine(wxSTC_MARKNUM_FOLDER, wxSTC_MARK_ARROW, grey, grey);
    editor.MarkerDefine(wxSTC_MARKNUM_FOLDEROPEN, wxSTC_MARK_ARROWDOWN, grey, grey);
    editor.MarkerDefine(wxSTC_MARKNUM_FOLDERSUB, wxSTC_MARK_EMPTY, grey, grey);
    editor.MarkerDefine(wxSTC_MARKNUM_FOLDEREND, wxSTC_MARK_ARROW, grey, white);
    editor.MarkerDefine(wxSTC_MARKNUM_FOLDEROPENMID, wxSTC_MARK_ARROWDOWN, grey, white);
    editor.MarkerDefine(wxSTC_MARKNUM_FOLDERMIDTAIL, wxSTC_MARK_EMPTY, grey, grey);
    editor.MarkerDefine(wxSTC_MARKNUM_FOLDERTAIL, wxSTC_MARK_EMPTY, grey, grey);
}

void colour_javascript_styles(wxStyledTextCtrl& editor) {
    const wxColour string_red(150, 0, 0);
    const wxColour comment_grey(150, 150, 150);
    const wxColour doc_blue(0, 0, 200);
    editor.StyleSetForeground(wxSTC_C_STRING, string_red);
    editor.StyleSetForeground(wxSTC_C_IDENTIFIER, wxColour(40, 0, 60));
    editor.StyleSetForeground(wxSTC_C_NUMBER, wxColour(0, 150, 0));
    editor.StyleSetForeground(wxSTC_C_CHARACTER, string_red);
    editor.StyleSetForeground(wxSTC_C_WORD, wxColour(0, 0, 150));
    editor.StyleSetForeground(wxSTC_C_WORD2, wxColour(0, 150, 0));
    editor.StyleSetForeground(wxSTC_C_COMMENT, comment_grey);
    editor.StyleSetForeground(wxSTC_C_COMMENTLINE, comment_grey);
    editor.StyleSetForeground(wxSTC_C_COMMENTDOC, comment_grey);
    editor.StyleSetForeground(wxSTC_C_COMMENTDOCKEYWORD, doc_blue);
    editor.StyleSetForeground(wxSTC_C_COMMENTDOCKEYWORDERROR, doc_blue);
    editor.StyleSetBold(wxSTC_C_COMMENTDOCKEYWORD, true);
}

}  // namespace

// Keeps exceptions from leaving an event handler: a fault is logged and answered with false. True
// means only that the operation did not throw, so an early return inside it counts as success as
// well.
bool kvn_IOdialog::guarded_editor_operation(const std::function<void()>& operation) const {
    try {
        operation();
        return true;
    } catch (const std::exception& fault) {
        KVN_INFO(std::string(editor_fault) + ": " + fault.what());
    } catch (...) {
        KVN_INFO(editor_fault);
    }
    return false;
}

void kvn_IOdialog::setup_script_editor() {
    wxStyledTextCtrl& editor = *script_;
    // Must come before the other style calls, because it copies the default style over all the
    // others and would wipe the colours set below.
    editor.StyleClearAll();
    editor.SetLexer(javascript_lexer);

    editor.SetMarginType(line_number_margin, wxSTC_MARGIN_NUMBER);
    editor.SetMarginWidth(line_number_margin, line_number_margin_px);
    editor.StyleSetForeground(wxSTC_STYLE_LINENUMBER, wxColour(75, 75, 75));
    editor.StyleSetBackground(wxSTC_STYLE_LINENUMBER, wxColour(220, 220, 220));

    editor.SetMarginType(fold_margin, wxSTC_MARGIN_SYMBOL);
    editor.SetMarginWidth(fold_margin, fold_margin_px);
    // Only the folding markers may appear in this margin; the mask keeps other markers out of it.
    editor.SetMarginMask(fold_margin, wxSTC_MASK_FOLDERS);
    // Without this, a click in the margin sends no margin event and OnScriptMarginClick could not
    // fold anything.
    editor.SetMarginSensitive(fold_margin, true);

    // Only block comments get this background. colour_javascript_styles() later sets their
    // foreground and leaves the background alone.
    editor.StyleSetBackground(wxSTC_C_COMMENT, wxColour(200, 200, 200));
    // The lexer computes fold levels only with this property on; without them no line carries the
    // header flag that OnScriptMarginClick tests.
    editor.SetProperty("fold", "1");
    editor.SetProperty("fold.comment", "1");
    editor.SetProperty("fold.compact", "1");
    define_fold_markers(editor);

    editor.Bind(wxEVT_STC_MARGINCLICK, &kvn_IOdialog::OnScriptMarginClick, this);
    editor.Bind(wxEVT_STC_CHARADDED, &kvn_IOdialog::OnScriptCharAdded, this);
    editor.Bind(wxEVT_SET_FOCUS, &kvn_IOdialog::OnScriptSetFocus, this);
    editor.Bind(wxEVT_KILL_FOCUS, &kvn_IOdialog::OnScriptKillFocus, this);

    colour_javascript_styles(editor);
    editor.SetCaretForeground(*wxBLACK);
    editor.SetCaretPeriod(caret_period_ms);
    // Words of set 0 are drawn in the WORD style and those of set 1 in WORD2, which is how
    // language words and interface words get different colours.
    editor.SetKeyWords(0, kvn_script_javascript_words);
    editor.SetKeyWords(1, kvn_script_interface_words);
}

void kvn_IOdialog::OnShowJsConsole(wxCommandEvent& event) {
    if (devices_.console) devices_.console->show_js_console(event.IsChecked());
}

void kvn_IOdialog::OnScriptMarginClick(wxStyledTextEvent& event) {
    if (event.GetMargin() != fold_margin) return;
    guarded_editor_operation([&] {
        const int line = script_->LineFromPosition(event.GetPosition());
        // Only a line that opens a block has the header flag; a click beside another line does
        // nothing.
        if (script_->GetFoldLevel(line) & wxSTC_FOLDLEVELHEADERFLAG) script_->ToggleFold(line);
    });
}

void kvn_IOdialog::OnScriptCharAdded(wxStyledTextEvent& event) {
    bool pass_on = true;
    // Cleared before anything can return or throw, so the member holds a list only if this very
    // keystroke produced one.
    last_completion_list_.clear();
    guarded_editor_operation([&] {
        wxStyledTextCtrl& editor = *script_;
        const int caret = editor.GetCurrentPos();
        const int line = editor.LineFromPosition(caret);
        const int word_start = editor.WordStartPosition(caret, true);
        // The word is taken to its end, even past the caret. With the caret after "cre" in
        // "create", the whole "create" is looked up, while caret - word_start is 3.
        const int word_end = editor.WordEndPosition(word_start, true);
        // With CR LF line ends both characters are reported; waiting for the '\n' indents once,
        // after the line end is complete. Only in CR mode is '\r' the last character.
        const int line_end_char = editor.GetEOLMode() == wxSTC_EOL_CR ? '\r' : '\n';
        if (event.GetKey() == line_end_char) {
            pass_on = false;
            if (line == 0) return;
            const wxString previous = editor.GetLine(line - 1);
            // Counts the blanks and tabs that open the previous line, so "\t  x" gives 3 and the
            // same three characters are copied to the new line. A tab stays a tab.
            std::size_t indent = 0;
            while (indent < previous.length() && (previous[indent] == ' ' || previous[indent] == '\t')) ++indent;
            if (indent > 0) editor.AddText(previous.Left(indent));
            return;
        }
        if (caret - word_start < completion_min_typed) return;
        const std::string word(editor.GetTextRange(word_start, word_end).utf8_str());
        // The names are asked for again each time, so the list follows the inputs present now.
        // Without a provider the completion works with no live inputs.
        const std::vector<std::string> live_inputs =
            devices_.live_input_names ? devices_.live_input_names() : std::vector<std::string>{};
        last_completion_list_ = kvn_script_completion_list(word, live_inputs);
        // The first argument is the number of characters already typed before the caret, which the
        // editor matches against the list and replaces when an entry is chosen.
        editor.AutoCompShow(caret - word_start, wxString::FromUTF8(last_completion_list_));
    });
    // A line end is treated as handled here; other characters go on to further handlers, even when
    // the operation above failed.
    if (pass_on) event.Skip();
}

void kvn_IOdialog::OnScriptSetFocus(wxFocusEvent& event) {
    // Escape in the editor closes its completion list, not the dialog.
    SetEscapeId(wxID_NONE);
    event.Skip();
}

void kvn_IOdialog::OnScriptKillFocus(wxFocusEvent& event) {
    // Gives Escape back its usual effect of cancelling the dialog once the editor has lost the
    // focus.
    SetEscapeId(wxID_CANCEL);
    event.Skip();
}
