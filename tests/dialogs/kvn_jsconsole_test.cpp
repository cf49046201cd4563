// The script console window and the service that makes, shows, moves and
// feeds it: printing before it exists (made hidden), texts joined as
// printed, "Clear", "Close" and the close box keeping the text, the size
// limit, the main frame taking the focus back, moving it to a point, and a
// program without a main frame.
#include <gtest/gtest.h>

#include <wx/button.h>
#include <wx/frame.h>
#include <wx/textctrl.h>

#include <memory>
#include <string>

#include "dialogs/kvn_js_console_host.h"
#include "dialogs/kvn_js_console_service.h"
#include "dialogs/kvn_jsconsole.h"
#include "foundation/report/kvn_report.h"
#include "support/kvn_test_env.h"

namespace {

// A main frame that counts the times it took the keyboard focus.
class focus_frame : public wxFrame {
public:
    focus_frame() : wxFrame(nullptr, wxID_ANY, "main frame") {}
    // Counts the call, then lets wxFrame do the real work, so the frame still behaves like an
    // ordinary one while the tests read the tally. SetFocus is virtual in wxWindow, so a call
    // through a plain wxWindow pointer is counted too.
    void SetFocus() override {
        ++focus_calls;
        wxFrame::SetFocus();
    }
    int focus_calls = 0;
};

// The fixture is itself the host given to the service: whenever the service asks for a parent
// window, console_parent() answers with the frame, or with null once a test clears has_frame.
class JsConsole : public ::testing::Test, public kvn_js_console_host {
protected:
    void SetUp() override {
        if (!kvn_test::require_gui()) GTEST_SKIP() << "no display";
        // Held by a raw pointer because a top-level window is ended with Destroy(), not by an
        // owning smart pointer.
        frame = new focus_frame;
    }
    // Runs after a skipped SetUp as well, hence the null checks. The service is released first,
    // while the frame still exists. Destroy() merely queues a top-level window, and ProcessIdle()
    // then deletes it, so no window is carried into the next test.
    void TearDown() override {
        service.reset();
        if (frame) frame->Destroy();
        if (wxTheApp) wxTheApp->ProcessIdle();
    }
    wxWindow* console_parent() override { return has_frame ? frame : nullptr; }

    std::string text() const { return std::string(service->console()->text_field()->GetValue().utf8_str()); }
    // Hands the button event straight to the console, so no pointer or visible window is needed
    // and a hidden console can be clicked as well. The console must already exist, because it is
    // dereferenced without a check.
    void click(int id) const {
        wxCommandEvent event(wxEVT_BUTTON, id);
        event.SetEventObject(service->console()->FindWindow(id));
        service->console()->ProcessWindowEvent(event);
    }

    kvn_test::log_recorder log;
    focus_frame* frame = nullptr;
    bool has_frame = true;
    // Built with the fixture, before SetUp() has made the frame, so the service can't take its
    // parent window at construction. It has to ask the host when it needs one.
    std::unique_ptr<kvn_js_console_service> service = std::make_unique<kvn_js_console_service>(*this);
};

TEST_F(JsConsole, IsTheDialogOverTheMainFrameWithItsTextAndButtons) {
    ASSERT_TRUE(service->ensure_js_console());
    kvn_jsconsole* console = service->console();
    ASSERT_NE(console, nullptr);
    EXPECT_EQ(console->GetParent(), frame);
    EXPECT_EQ(console->GetTitle(), "Javascript Console");
    EXPECT_EQ(console->GetName(), "dialog");
    // The expected size is given in device-independent pixels and converted for the console's
    // display, so the check also holds on a scaled screen.
    EXPECT_EQ(console->GetSize(), console->FromDIP(wxSize(500, 300)));
    EXPECT_EQ(console->text_field()->GetName(), "text");
    EXPECT_TRUE(console->text_field()->IsMultiLine());
    EXPECT_TRUE(console->text_field()->IsEditable());
    auto* close = dynamic_cast<wxButton*>(console->FindWindow(wxID_OK));
    ASSERT_NE(close, nullptr);
    EXPECT_EQ(close->GetLabel(), "Close");
    EXPECT_EQ(console->GetDefaultItem(), close);
    auto* clear = dynamic_cast<wxButton*>(console->FindWindow(kvn_jsconsole::id_clear));
    ASSERT_NE(clear, nullptr);
    EXPECT_EQ(clear->GetLabel(), "Clear");
    EXPECT_FALSE(console->IsShown());
    EXPECT_EQ(frame->focus_calls, 1) << "the main frame takes the focus back when the console is made";
    // One console: asking again keeps it.
    EXPECT_TRUE(service->ensure_js_console());
    // The same pointer shows that the second call neither replaced the window nor made another
    // one.
    EXPECT_EQ(service->console(), console);
}

TEST_F(JsConsole, PrintsJoinAsPrintedInAHiddenConsoleAndClearEmptiesIt) {
    EXPECT_EQ(service->console(), nullptr);
    service->print_to_js_console("a");
    ASSERT_NE(service->console(), nullptr) << "printing makes the console";
    EXPECT_FALSE(service->console()->IsShown()) << "printing does not show it";
    service->print_to_js_console("b\n");
    // The earlier "b\n" ended its line, so this text starts a new one, while "a" and "b" share a
    // line. The service adds no line ends of its own.
    service->print_to_js_console("on_always() error: ReferenceError: x is not defined\n");
    EXPECT_EQ(text(), "ab\non_always() error: ReferenceError: x is not defined\n");
    // UTF-8 bytes of a non-ASCII word, to check that printing decodes them. The literal is split
    // before the last "e" because a hex escape takes in every hex digit that follows: unsplit,
    // \x9fe would be read as one value too large for a char.
    service->print_to_js_console(
        "Gr\xc3\xbc\xc3\x9f"
        "e\n");
    EXPECT_EQ(text(),
              "ab\non_always() error: ReferenceError: x is not defined\nGr\xc3\xbc\xc3\x9f"
              "e\n");

    click(kvn_jsconsole::id_clear);
    EXPECT_EQ(text(), "");
    service->print_to_js_console("next\n");
    EXPECT_EQ(text(), "next\n");
}

TEST_F(JsConsole, CloseAndTheCloseBoxHideItAndShowingBringsTheTextBack) {
    service->print_to_js_console("kept\n");
    // Printing has already made the console, and making it counts one focus call, so the test
    // compares with the count taken here instead of a fixed number.
    const int focus_before = frame->focus_calls;
    service->show_js_console(true);
    kvn_jsconsole* console = service->console();
    EXPECT_TRUE(console->IsShown());
    EXPECT_EQ(frame->focus_calls, focus_before + 1) << "showing gives the main frame the focus back";

    click(wxID_OK);
    EXPECT_FALSE(console->IsShown()) << "\"Close\" hides it";
    service->show_js_console(true);
    EXPECT_EQ(service->console(), console);
    EXPECT_TRUE(console->IsShown());
    EXPECT_EQ(text(), "kept\n");

    EXPECT_TRUE(console->Close());
    EXPECT_FALSE(console->IsShown()) << "the close box hides it";
    // Idle processing deletes windows queued by Destroy(). Running it here means that a console
    // destroyed by the close box, and not just hidden, would be gone before the next check.
    wxTheApp->ProcessIdle();
    ASSERT_EQ(service->console(), console) << "the window stays alive";
    EXPECT_EQ(text(), "kept\n");

    service->show_js_console(true);
    service->show_js_console(false);
    EXPECT_FALSE(console->IsShown());
    EXPECT_EQ(text(), "kept\n");
}

TEST_F(JsConsole, KeepsTheNewestMebibyteDroppingWholeLinesFromTheTop) {
    // 2.5 MiB of numbered lines of 100 characters each (99 and a line end).
    const long limit = kvn_jsconsole::text_limit;
    // With a limit of 1048576 bytes this gives 1048576 * 5 / 2 / 100 = 26214 lines, well past the
    // limit, so the top has to be cut many times over.
    const int lines = static_cast<int>(limit * 5 / 2 / 100);
    for (int i = 0; i < lines; ++i) {
        std::string line = std::to_string(i) + ":";
        // Pads the number with "x" to 99 characters, so every line is 100 bytes with its line end
        // and the sizes below can be counted in lines. The text is plain ASCII, so bytes and
        // characters agree.
        line.resize(99, 'x');
        service->print_to_js_console(line + "\n");
    }
    const std::string kept = text();
    EXPECT_LE(static_cast<long>(kept.size()), limit);
    // Together with the checks around it this leaves one possible size. For a limit of 1048576 it
    // is 1048500 bytes, the largest multiple of 100 that fits.
    EXPECT_GT(static_cast<long>(kept.size()), limit - 100) << "no more than one line below the limit is dropped";
    EXPECT_EQ(kept.size() % 100, 0u) << "only whole lines stay";
    const std::string newest = std::to_string(lines - 1) + ":";
    EXPECT_EQ(kept.substr(kept.size() - 100, newest.size()), newest);
    // The first kept number is the line count minus the lines that remain: 26214 - 10485 = 15729
    // for a limit of 1048576. A gap or a cut at the wrong end would put another number here.
    const std::string oldest_kept = std::to_string(lines - static_cast<int>(kept.size() / 100)) + ":";
    EXPECT_EQ(kept.substr(0, oldest_kept.size()), oldest_kept);

    // A newest line longer than the limit keeps its newest part.
    std::string huge(static_cast<std::size_t>(limit) + 10, 'y');
    // Marks the end of the oversized text, so the tail check can tell that the ten surplus
    // characters were cut from the front.
    huge.back() = 'z';
    service->print_to_js_console(huge);
    const std::string tail = text();
    EXPECT_EQ(static_cast<long>(tail.size()), limit);
    EXPECT_EQ(tail.back(), 'z');
    // No padding character is left, so the earlier lines were all dropped to make room for the new
    // one.
    EXPECT_EQ(tail.find('x'), std::string::npos);
}

TEST_F(JsConsole, MovesOnlyAnExistingConsoleToThePoint) {
    service->show_js_console_at(wxPoint(120, 80));
    EXPECT_EQ(service->console(), nullptr) << "moving makes no console";

    service->print_to_js_console("hidden\n");
    service->show_js_console_at(wxPoint(120, 80));
    EXPECT_EQ(service->console()->GetPosition(), wxPoint(120, 80));
    EXPECT_FALSE(service->console()->IsShown()) << "a hidden console stays hidden";

    service->show_js_console(true);
    // Taken before the move, to show that the call changes the position and leaves the size alone.
    const wxSize size = service->console()->GetSize();
    service->show_js_console_at(wxPoint(300, 200));
    EXPECT_EQ(service->console()->GetPosition(), wxPoint(300, 200));
    EXPECT_EQ(service->console()->GetSize(), size);
    EXPECT_TRUE(service->console()->IsShown());
}

TEST_F(JsConsole, GoesWithTheMainFrameAndWithoutOneTheLinesGoToTheLog) {
    service->print_to_js_console("first\n");
    frame->Destroy();
    // Cleared so that TearDown() does not call Destroy() a second time on a frame that is already
    // queued for deletion.
    frame = nullptr;
    has_frame = false;
    // The deletion queued by Destroy() happens here, and the console goes with the frame as its
    // child. The service must notice this by itself, since nothing in the test tells it.
    wxTheApp->ProcessIdle();
    EXPECT_EQ(service->console(), nullptr) << "the main frame takes the console down with it";

    service->print_to_js_console("Javascript engine re-init triggered, kvn object re-created\n");
    service->show_js_console(true);
    EXPECT_EQ(service->console(), nullptr);
    // One matching record is enough, so other messages in the log do not disturb the check. The
    // service puts "Script: " in front of the printed text.
    bool logged = false;
    for (const kvn_test::log_record& record : log.records())
        logged |= record.text.find("Script: Javascript engine re-init triggered") != std::string::npos;
    EXPECT_TRUE(logged);
}

TEST_F(JsConsole, DestroyTakesTheConsoleAndItsTextDown) {
    service->print_to_js_console("gone\n");
    service->destroy_js_console();
    EXPECT_EQ(service->console(), nullptr);
    // Printing after the destruction makes a new console, and the text check shows that nothing of
    // the old one was carried over.
    service->print_to_js_console("new\n");
    EXPECT_EQ(text(), "new\n");
}

}  // namespace
