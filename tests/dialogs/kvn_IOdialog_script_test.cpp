// The External IO dialog's action script editor and its "Show Javascript
// Console" box: the editor's set-up, the keyword sets, synthetic typed
// characters with their completion lists, Enter keeping the indentation, a
// click in the fold margin, Escape in and outside the editor, a failing
// completion source, and the console shown and hidden by the box.
#include <wx/checkbox.h>
#include <wx/frame.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "dialogs/kvn_js_console_host.h"
#include "dialogs/kvn_js_console_service.h"
#include "dialogs/kvn_script_completion.h"
#include "kvn_io_dialog_fixture.h"

namespace {

using kvn_io_dialog_test::io_dialog_test;

// A main frame that counts the times it took the keyboard focus.
class focus_frame : public wxFrame {
public:
    focus_frame() : wxFrame(nullptr, wxID_ANY, "main frame") {}
    // Counts the request itself, whether or not the window system then grants the focus, and
    // passes it on so that the frame still behaves like a normal one.
    void SetFocus() override {
        ++focus_calls;
        wxFrame::SetFocus();
    }
    int focus_calls = 0;
};

// The fixture is also the console's host: the service asks it for a parent window and gets the
// counting frame. Tests that change a member of devices do so before open_with_devices(), which
// hands devices to the dialog.
class IoDialogScript : public io_dialog_test, public kvn_js_console_host {
protected:
    // The console window is a child of the frame, so the service is released before the frame
    // goes. A top-level window is removed with Destroy() rather than delete, because wxWidgets may
    // still have events pending for it.
    void TearDown() override {
        io_dialog_test::TearDown();
        console.reset();
        if (frame) frame->Destroy();
    }
    // The frame is made at the first request and the same one is returned afterwards, so a test
    // that shows no console creates no frame and TearDown has to allow for null.
    wxWindow* console_parent() override {
        if (!frame) frame = new focus_frame;
        return frame;
    }

    // Unlike the settings pages, the editor is tested without loading the receiver settings. The
    // previous dialog is destroyed first, which also ends references obtained from editor().
    kvn_IOdialog& open_with_devices() {
        dialog.reset();
        dialog = std::make_unique<kvn_IOdialog>(nullptr, wxID_ANY, "External IO Settings", wxDefaultPosition,
                                                wxDefaultSize, *config, *receivers, dialogs, devices);
        return *dialog;
    }
    // Looks up the field of the current dialog at each call, so it needs an open dialog and stays
    // right after another opening.
    wxStyledTextCtrl& editor() { return *dialog->script_field(); }

    // Types text as the operator does: each character goes in at the caret,
    // then the editor announces it.
    void type(const std::string& text) {
        for (const char typed : text) {
            editor().AddText(wxString(typed));
            // Scintilla announces characters from the keyboard but not those inserted with
            // AddText, so the event has to be sent by hand. It follows the insertion because the
            // handler expects the character to be in the text already.
            wxStyledTextEvent added(wxEVT_STC_CHARADDED, editor().GetId());
            added.SetEventObject(&editor());
            added.SetKey(typed);
            editor().ProcessWindowEvent(added);
        }
    }
    // The list the completion popup opened with after text typed into an
    // empty editor, empty when none opened. (The editor hides the popup at
    // once when no item starts with the typed word.)
    std::string completion_after(const std::string& text) {
        // A popup left from an earlier case is closed before the text is cleared, so it cannot be
        // taken for the result of this one.
        editor().AutoCompCancel();
        editor().ClearAll();
        type(text);
        const std::string list = dialog->last_completion_list();
        // The typed word is what follows the last dot: "kvn.med" gives "med". Without a dot rfind
        // returns npos, npos + 1 wraps to 0 and the whole text is the word. The popup should be
        // open just when the list contains that word, so "abc" gets the JavaScript list but no
        // visible popup.
        EXPECT_EQ(editor().AutoCompActive(), list.find(text.substr(text.rfind('.') + 1)) != std::string::npos) << text;
        editor().AutoCompCancel();
        return list;
    }

    // Read through the function in devices at each completion, so a test can fill it after the
    // dialog is open.
    std::vector<std::string> live_inputs;
    kvn_io_dialog_devices devices{.audio = nullptr,
                                  .tcp = nullptr,
                                  .interfaces = {},
                                  .midi_device_names = {},
                                  .live_input_names = [this] { return live_inputs; },
                                  .console = nullptr};
    focus_frame* frame = nullptr;
    // The service calls back into this fixture for its parent window. It belongs to the fixture
    // and not to the dialog, which lets the console test close the dialog and still look at the
    // console.
    std::unique_ptr<kvn_js_console_service> console = std::make_unique<kvn_js_console_service>(*this);
};

TEST_F(IoDialogScript, TheEditorIsSetUpForJavaScriptWithFoldingAndTheProgramsWords) {
    open_with_devices();
    wxStyledTextCtrl& stc = editor();
    EXPECT_EQ(stc.GetId(), kvn_IOdialog::id_script);
    EXPECT_EQ(stc.GetName(), "stcwindow");
    EXPECT_TRUE(stc.HasFlag(wxWANTS_CHARS));
    EXPECT_EQ(stc.GetMinSize(), wxSize(350, 180));
    EXPECT_EQ(stc.GetLexer(), 3);
    EXPECT_EQ(stc.GetMarginType(0), wxSTC_MARGIN_NUMBER);
    EXPECT_EQ(stc.GetMarginWidth(0), 30);
    EXPECT_EQ(stc.StyleGetForeground(wxSTC_STYLE_LINENUMBER), wxColour(75, 75, 75));
    EXPECT_EQ(stc.StyleGetBackground(wxSTC_STYLE_LINENUMBER), wxColour(220, 220, 220));
    EXPECT_EQ(stc.GetMarginType(1), wxSTC_MARGIN_SYMBOL);
    EXPECT_EQ(stc.GetMarginWidth(1), 15);
    // The mask comes back as a signed int and bit 31 is set, so it is cast before it is compared
    // with the unsigned constant.
    EXPECT_EQ(static_cast<unsigned>(stc.GetMarginMask(1)), 0xFE000000u) << "the seven folder markers, bits 25 to 31";
    EXPECT_TRUE(stc.GetMarginSensitive(1));
    EXPECT_EQ(stc.StyleGetBackground(1), wxColour(200, 200, 200));
    for (const char* property : {"fold", "fold.comment", "fold.compact"}) EXPECT_EQ(stc.GetProperty(property), "1");
    const std::vector<std::pair<int, wxColour>> foregrounds = {
        {6, wxColour(150, 0, 0)},     {11, wxColour(40, 0, 60)},    {4, wxColour(0, 150, 0)},
        {7, wxColour(150, 0, 0)},     {5, wxColour(0, 0, 150)},     {16, wxColour(0, 150, 0)},
        {1, wxColour(150, 150, 150)}, {2, wxColour(150, 150, 150)}, {3, wxColour(150, 150, 150)},
        {17, wxColour(0, 0, 200)},    {18, wxColour(0, 0, 200)}};
    // The style number is printed on failure, since the colours alone would not tell which row was
    // wrong: several rows share one.
    for (const auto& [style, colour] : foregrounds) EXPECT_EQ(stc.StyleGetForeground(style), colour) << style;
    EXPECT_TRUE(stc.StyleGetBold(17));
    EXPECT_FALSE(stc.StyleGetBold(5));
    EXPECT_EQ(stc.GetCaretForeground(), *wxBLACK);
    EXPECT_EQ(stc.GetCaretPeriod(), 500);

    // The keyword sets as the lexer applies them: a JavaScript word takes
    // style 5, a word of the script interface style 16, another name 11.
    stc.SetText("function f() { print_console(millis); other(); }");
    // Styles the whole text at once. Otherwise Scintilla styles when it paints, and this dialog is
    // never shown.
    stc.Colourise(0, -1);
    // The positions are the first letters of "function" (0), "print_console" (15), "millis" (29)
    // and "other" (38) in the text above, so a change to that text moves them.
    EXPECT_EQ(stc.GetStyleAt(0), 5);
    EXPECT_EQ(stc.GetStyleAt(15), 16);
    EXPECT_EQ(stc.GetStyleAt(29), 16);
    EXPECT_EQ(stc.GetStyleAt(38), 11);
}

TEST(ScriptEditorWords, TheKeywordSetsAreTheJavaScriptWordsAndTheInterfacesNamesExactly) {
    const std::string javascript = kvn_script_javascript_words;
    std::vector<std::string> words;
    // Splits at single spaces. For the last word find returns npos, which min turns into the
    // string's size, and at then passes the end and stops the loop. Two spaces in a row would
    // produce an empty word and upset the count.
    for (std::size_t at = 0; at < javascript.size();) {
        const std::size_t end = std::min(javascript.find(' ', at), javascript.size());
        words.push_back(javascript.substr(at, end - at));
        at = end + 1;
    }
    EXPECT_EQ(words.size(), 57u);
    // The same string is offered as a completion list, and Scintilla by default expects such a
    // list in sorted order.
    EXPECT_TRUE(std::is_sorted(words.begin(), words.end()));
    EXPECT_EQ(words.front(), "abstract");
    EXPECT_EQ(words.back(), "yield");
    for (const char* left_out : {"class", "enum", "export", "extends", "import", "super"})
        EXPECT_EQ(std::find(words.begin(), words.end(), left_out), words.end()) << left_out;
    // Compares the whole string, including its trailing space and the names that occur twice, such
    // as isvalid and getData. Adding a word to the interface means changing this text too.
    EXPECT_STREQ(kvn_script_interface_words,
                 "print_console print_statusline on_trigger on_repeat on_always kvn width height outwidth outheight "
                 "millis framecounter dmx midi keyboard send_dmx send_midi send_osc makescreenshot "
                 "makesectionscreenshot widget grabber isvalid getValue setValue animate getStringValue "
                 "setStringValue isvalid getGrabSizeX getGrabSizeY getData pjlink playlist preload preload_media "
                 "pause play go_pause skiptonext go_next go_prev go_first navigate_index navigate_string clear_media "
                 "get_activated set_activated getGrabSizeX getGrabSizeY getData ");
}

TEST_F(IoDialogScript, ThreeTypedCharactersOpenTheirCompletions) {
    open_with_devices();
    const std::string javascript = kvn_script_javascript_words;
    // The completion's projector address is a placeholder the operator replaces.
    const std::string host = kvn_script_pjlink_placeholder_host;
    // The pjlink list is expected to begin with this entry. It is put together from the
    // placeholder constant, so the test follows a change of that constant.
    const std::string pjlink_on = "pjlink(\"on\",\"" + host + "\",\"lanterns\"); ";
    struct typed_case {
        const char* typed;
        std::string list;  // empty: no popup
    };
    // Two characters open nothing, as "kv" shows, and a longer word such as "print_st" has the
    // same list as "pri". Words with no list of their own, "abc" and a bare "med", get the
    // JavaScript words.
    const typed_case cases[] = {
        {"pri", "print_console(kvn.javascript_last_error); print_statusline(triggervalue); "},
        {"print_st", "print_console(kvn.javascript_last_error); print_statusline(triggervalue); "},
        {"on_", "on_trigger(triggervalue)\n{\n} on_repeat(triggervalue)\n{\n} on_always(triggervalue)\n{\n} "},
        {"kv", ""},
        {"kvn", "kvn.widget(\"/kvn/render\"); kvn.grabber(\"grabbername\"); "},
        {"abc", javascript},
        {"med", javascript},
    };
    for (const typed_case& c : cases) EXPECT_EQ(completion_after(c.typed), c.list) << c.typed;

    const std::string pjl = completion_after("pjl");
    // rfind with start 0 can match only at the beginning, so this asks whether the list starts
    // with the entry.
    EXPECT_EQ(pjl.rfind(pjlink_on, 0), 0u);
    EXPECT_NE(pjl.find("pjlink(\"vmute_off\",\"" + host + "\",\"lanterns\"); "), std::string::npos);
    // Each entry is a call ending in one semicolon, so the semicolons count the entries: 6 here
    // and 18 for ptz below.
    EXPECT_EQ(std::count(pjl.begin(), pjl.end(), ';'), 6);

    const std::string ptz = completion_after("ptz");
    EXPECT_EQ(ptz.rfind("ptz(\"ptz_is_supported\"); ptz(\"ptz_zoom\",1.0); ", 0), 0u);
    EXPECT_NE(ptz.find("ptz(\"ptz_white_balance_manual\",0.5/*red*/,0.5/*blue*/); "), std::string::npos);
    EXPECT_EQ(std::count(ptz.begin(), ptz.end(), ';'), 18);
    EXPECT_TRUE(ptz.ends_with("ptz(\"ptz_exposure_manual_v2\",0.5/*iris*/,0.5/*gain*/,0.5/*speed*/); "));

    // A word after "kvn." completes on its own: the live inputs' media calls.
    live_inputs = {"/dev/video0", "/dev/video2"};
    // With the "kvn." prefix the same three letters that gave the JavaScript words now give one
    // entry for each live input, in the order of live_inputs.
    EXPECT_EQ(completion_after("kvn.med"), "media(\"/dev/video0\");/*live*/ media(\"/dev/video2\");/*live*/ ");
    // Opening the popup inserts nothing, and cancelling it leaves the typed text as it was.
    EXPECT_EQ(editor().GetText(), "kvn.med");
}

TEST_F(IoDialogScript, EnterStartsTheNewLineWithThePreviousLinesIndentation) {
    open_with_devices();
    editor().SetText("function f()\n\t\tx = 1;");
    // SetText leaves the caret at the start and type() inserts at the caret, so it is moved to the
    // end first.
    editor().DocumentEnd();
    type("\n");
    EXPECT_EQ(editor().GetText(), "function f()\n\t\tx = 1;\n\t\t");
    EXPECT_EQ(editor().GetCurrentPos(), editor().GetLength()) << "the caret after the indentation";
    // Shows that the caret really stands behind the copied tabs: the next character lands after
    // them and not at the start of the line.
    type("y");
    EXPECT_EQ(editor().GetText(), "function f()\n\t\tx = 1;\n\t\ty");

    // The line before the caret is "x", without indentation. The two spaces belong to the line
    // above it, so a handler that looked further up than one line would add them and fail here.
    editor().SetText("  {\nx");
    editor().DocumentEnd();
    type("\n");
    EXPECT_EQ(editor().GetText(), "  {\nx\n") << "a line without indentation adds none";
    EXPECT_FALSE(editor().AutoCompActive());
}

TEST_F(IoDialogScript, AClickInTheFoldMarginFoldsTheBlockOfItsLineOnly) {
    open_with_devices();
    editor().SetText("function on_trigger(v)\n{\n  a();\n  b();\n}\nx();\n");
    // Fold levels are computed together with the styles. Without this no line would count as the
    // start of a block and the clicks would fold nothing.
    editor().Colourise(0, -1);
    // The event carries a text position and not a line, as Scintilla's own does, so the handler
    // has to work out the line from it.
    const auto click_margin = [&](int margin, int line) {
        wxStyledTextEvent click(wxEVT_STC_MARGINCLICK, editor().GetId());
        click.SetEventObject(&editor());
        click.SetMargin(margin);
        click.SetPosition(editor().PositionFromLine(line));
        editor().ProcessWindowEvent(click);
    };
    click_margin(1, 5);  // an ordinary line
    click_margin(0, 1);  // the line-number margin
    for (int line = 0; line < 6; ++line) EXPECT_TRUE(editor().GetLineVisible(line)) << line;
    click_margin(1, 1);  // the line that opens the block
    EXPECT_TRUE(editor().GetLineVisible(1));
    EXPECT_FALSE(editor().GetLineVisible(2));
    EXPECT_FALSE(editor().GetLineVisible(3));
    EXPECT_TRUE(editor().GetLineVisible(5));
    // A second click on the same line opens the block again.
    click_margin(1, 1);
    EXPECT_TRUE(editor().GetLineVisible(2));
}

TEST_F(IoDialogScript, EscapeStaysInTheEditorAndCancelsOutsideIt) {
    kvn_IOdialog& shown = open_with_devices();
    int cancels = 0;
    shown.Bind(
        wxEVT_BUTTON,
        [&](wxCommandEvent& event) {
            ++cancels;
            // Passes the event on, so that counting it does not keep the dialog's own cancel
            // handling from running.
            event.Skip();
        },
        wxID_CANCEL);
    shown.Show();
    // The key goes to the dialog as a char hook event, which is where wxDialog turns Escape into a
    // press of the Cancel button. The key code is set directly because the event's constructor
    // does not take one.
    const auto escape = [&] {
        wxKeyEvent key(wxEVT_CHAR_HOOK);
        key.m_keyCode = WXK_ESCAPE;
        key.SetEventObject(&shown);
        shown.ProcessWindowEvent(key);
    };
    // The focus events are sent by hand, so the result does not depend on a window manager
    // granting real focus. They are what tells the dialog whether Escape belongs to the editor.
    wxFocusEvent gained(wxEVT_SET_FOCUS, editor().GetId());
    editor().ProcessWindowEvent(gained);
    escape();
    EXPECT_EQ(cancels, 0) << "Escape in the editor leaves the dialog open";
    EXPECT_TRUE(shown.IsShown());
    wxFocusEvent lost(wxEVT_KILL_FOCUS, editor().GetId());
    editor().ProcessWindowEvent(lost);
    escape();
    EXPECT_EQ(cancels, 1) << "Escape elsewhere cancels";
}

TEST_F(IoDialogScript, AFailingCompletionIsLoggedAsAnEditorFaultAndTypingGoesOn) {
    // Replaced before the dialog is opened, because the dialog receives devices when it is built.
    devices.live_input_names = []() -> std::vector<std::string> { throw std::runtime_error("media cache gone"); };
    open_with_devices();
    // The third character asks for the live inputs and the source throws. The first two ask for
    // nothing, so the fault is logged once, and the typed text stays.
    type("med");
    EXPECT_EQ(logged("S022: Severe fault in wxstc"), 1);
    EXPECT_EQ(editor().GetText(), "med");
    // The handler for Enter still runs after the fault, so one failed completion does not disable
    // the editor.
    type("\n");
    EXPECT_EQ(editor().GetText(), "med\n");
}

TEST_F(IoDialogScript, TheBoxShowsAndHidesTheConsoleAndTheMainFrameKeepsTheFocus) {
    devices.console = console.get();
    kvn_IOdialog& shown = open_with_devices();
    EXPECT_FALSE(shown.show_js_console_box()->GetValue()) << "unchecked when the dialog opens";
    EXPECT_EQ(shown.show_js_console_box()->GetId(), kvn_IOdialog::id_show_js_console);
    EXPECT_EQ(shown.show_js_console_box()->GetLabel(), "Show Javascript Console");
    // SetValue sends no event, so the click is imitated: the box is set first and the event then
    // carries the same state in its int, which is where IsChecked() reads it.
    const auto tick = [&](bool on) {
        shown.show_js_console_box()->SetValue(on);
        wxCommandEvent event(wxEVT_CHECKBOX, kvn_IOdialog::id_show_js_console);
        event.SetEventObject(shown.show_js_console_box());
        event.SetInt(on ? 1 : 0);
        shown.ProcessWindowEvent(event);
    };
    tick(true);
    ASSERT_NE(console->console(), nullptr);
    EXPECT_TRUE(console->console()->IsShown());
    EXPECT_EQ(console->console()->GetParent(), frame);
    // The first showing may request the focus more than once, so at least one call is expected.
    // The number serves as the baseline for the second showing, which has to add exactly one.
    const int focus_calls = frame->focus_calls;
    EXPECT_GE(focus_calls, 1) << "the main frame takes the focus back";
    // The box is ticked again without being cleared in between, so the console is already visible,
    // and the main frame still has to get the focus back.
    tick(true);
    EXPECT_EQ(frame->focus_calls, focus_calls + 1) << "each showing gives the main frame the focus back";
    tick(false);
    EXPECT_FALSE(console->console()->IsShown());
    // The console outlives the dialog.
    dialog.reset();
    // The dialog had only a pointer to the service, so destroying it leaves the console window in
    // place.
    EXPECT_NE(console->console(), nullptr);
}

}  // namespace
