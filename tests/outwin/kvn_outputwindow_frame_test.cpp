// The output window as a top-level window under Xvfb: borderless at the
// asked position and client size, kept through close and iconify requests,
// gone from the list once destroyed, keys handed to the main canvas, the
// keystone editor's proxies told of moves and resizes after start-up, and
// the output cursor on entering and leaving.
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include <wx/uiaction.h>

#include <X11/Xlib.h>

#include "app/kvnApp.h"
#include "kvn_outwin_fixture.h"
#include "widgets/kvn_app_context.h"

namespace kvn_outwin_test {
namespace {

// A number that xwininfo prints after label ("" when missing).
std::string field(const std::string& report, const std::string& label) {
    // The label goes into the pattern as it is, so it must hold no regex special characters. The
    // group stops at the first blank: "Width: 320" gives "320".
    const std::regex pattern(label + R"(:\s*(\S+))");
    std::smatch found;
    return std::regex_search(report, found, pattern) ? found[1].str() : std::string();
}

// Runs an X client that finds a window by its name. The search walks every
// window of the display, and a window that another test process destroys
// meanwhile makes it fail with BadWindow: such a search is asked again.
std::string x_search_output(const std::string& command) {
    std::string output;
    // After five failed searches the last error text is returned, so the caller's check fails and
    // can print it.
    for (int attempt = 0; attempt < 5; ++attempt) {
        output = command_output(command);
        if (output.find("X Error of failed request") == std::string::npos) {
            break;
        }
    }
    return output;
}

// Error output is merged in because the pipe carries standard output alone, and the retry looks
// for the X error text. The title stands in single quotes and must not contain one.
std::string window_report(const std::string& title) { return x_search_output("xwininfo -name '" + title + "' 2>&1"); }

// Sends the window manager's close request (what Alt+F4 makes a window
// manager send) to the top-level X window.
void send_close_request(unsigned long window) {
    // A connection of its own makes the request come from another X client, as a window manager's
    // would. A failed ASSERT here leaves this helper but not the calling test.
    Display* display = XOpenDisplay(nullptr);
    ASSERT_NE(display, nullptr);
    XEvent message{};
    message.xclient.type = ClientMessage;
    message.xclient.window = window;
    message.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    message.xclient.format = 32;
    message.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    message.xclient.data.l[1] = CurrentTime;
    // With an empty event mask, X delivers the event to the client that created the window.
    XSendEvent(display, window, False, NoEventMask, &message);
    XFlush(display);
    XCloseDisplay(display);
}

using OutputWindowFrame = OutputWindowTest;

TEST_F(OutputWindowFrame, SitsBorderlessAtTheAskedPositionAndClientSize) {
    kvn_outputwindow* window = make_window(130, 170, 320, 180, {0, 0, 1, 1}, "kvn outwin geometry");
    EXPECT_EQ(window->GetClientSize(), wxSize(320, 180));
    EXPECT_EQ(window->canvas()->GetClientSize(), wxSize(320, 180)) << "the canvas fills the client area";
    const std::string report = window_report("kvn outwin geometry");
    EXPECT_EQ(field(report, "Absolute upper-left X"), "130") << report;
    EXPECT_EQ(field(report, "Absolute upper-left Y"), "170") << report;
    EXPECT_EQ(field(report, "Width"), "320") << report;
    EXPECT_EQ(field(report, "Height"), "180") << report;
    EXPECT_EQ(field(report, "Border width"), "0") << report;
    const std::string hints = x_search_output("xprop -name 'kvn outwin geometry' _MOTIF_WM_HINTS 2>&1");
    // Flags, functions, decorations: the decorations (third) are none.
    EXPECT_TRUE(std::regex_search(hints, std::regex(R"(= 0x[0-9a-f]+, 0x[0-9a-f]+, 0x0\b)")))
        << "no decorations asked of a window manager: " << hints;

    kvnApp app(*config_, kvn_app_context::current().modal_dialogs(), kvn_app_context::current().undo_history());
    // The app reads its output size from the attached list, so the 320 x 180 window made above
    // must already be in it.
    app.attach_output_windows(&windows_);
    EXPECT_EQ(app.get_output_window_size(), wxSize(320, 180)) << "the first output window gives the output size";
}

TEST_F(OutputWindowFrame, StaysThroughCloseAndIconifyRequests) {
    kvn_outputwindow* window = make_window(20, 20, 120, 80, {0, 0, 1, 1}, "kvn outwin stays");
    int close_requests = 0;
    window->Bind(wxEVT_CLOSE_WINDOW, [&close_requests](wxCloseEvent& event) {
        ++close_requests;
        // Without Skip the window's own close handler would not run, and the test would no longer
        // show that the window itself refuses.
        event.Skip();
    });
    const std::string id = field(window_report("kvn outwin stays"), "Window id");
    ASSERT_FALSE(id.empty());
    // xwininfo prints the id in hexadecimal with a 0x prefix, which base 16 accepts.
    send_close_request(std::stoul(id, nullptr, 16));
    pump();
    // Checked before Close below, which sends a close event of its own and would raise the count.
    EXPECT_EQ(close_requests, 1) << "the request arrived";
    EXPECT_FALSE(window->Close()) << "a close that may be refused is refused";

    window->Iconize(true);
    // The iconize event is also delivered by hand, so the handler runs even if no window manager
    // answers the request above.
    wxIconizeEvent minimised(window->GetId(), true);
    minimised.SetEventObject(window);
    window->ProcessWindowEvent(minimised);
    pump();
    ASSERT_EQ(windows_.list().size(), 1u);
    EXPECT_TRUE(window->IsShown());
    EXPECT_FALSE(window->IsIconized());
    EXPECT_EQ(field(window_report("kvn outwin stays"), "Map State"), "IsViewable");
}

TEST_F(OutputWindowFrame, ADestroyedWindowLeavesTheListAndTheFrameLoop) {
    int& rebuilds = proxies_.rebuilds;
    kvn_outputwindow* first = make_window(0, 0, 60, 40);
    kvn_outputwindow* second = make_window(70, 0, 60, 40);
    kvn_outputwindow* third = make_window(140, 0, 60, 40);
    // Adding the windows may have rebuilt the proxies too, so counting starts afresh here.
    rebuilds = 0;
    first->Destroy();
    // Destroy on a top-level window is deferred, so events must run before the list can be
    // checked.
    pump();
    EXPECT_EQ(windows_.list(), (std::vector<kvn_outputwindow*>{second, third}));
    EXPECT_EQ(rebuilds, 1) << "the keystone editor's proxies follow the list";
    third->Close(true);  // a close that may not be refused
    pump();
    EXPECT_EQ(windows_.list(), std::vector<kvn_outputwindow*>{second});
    // Two of the three windows are gone by now; a stale pointer left in the list would be used
    // here.
    windows_.render();
    windows_.swap();
    windows_.destroy();
    pump();
    EXPECT_TRUE(windows_.list().empty());
}

TEST_F(OutputWindowFrame, KeysGoToTheMainCanvasHandlers) {
    // A reference to the recorder's own list, so clearing it below also drops what was recorded so
    // far.
    std::vector<std::pair<std::string, int>>& keys = services_.keys;
    kvn_outputwindow* window = make_window(30, 30, 100, 80);
    auto send = [](wxWindow* target, wxEventType type, int code) {
        wxKeyEvent event(type);
        // The key code is set directly because an event built by hand carries none.
        event.m_keyCode = code;
        event.SetEventObject(target);
        target->ProcessWindowEvent(event);
    };
    send(window->canvas(), wxEVT_KEY_DOWN, 'K');
    send(window->canvas(), wxEVT_CHAR, 'k');
    send(window->canvas(), wxEVT_KEY_UP, 'K');
    send(window, wxEVT_KEY_DOWN, WXK_F5);
    send(window, wxEVT_KEY_UP, WXK_F5);
    // Five events go in and four come out. Each key event is recorded once, whether it was sent to
    // the canvas or to the window around it.
    EXPECT_EQ(keys,
              (std::vector<std::pair<std::string, int>>{{"down", 'K'}, {"up", 'K'}, {"down", WXK_F5}, {"up", WXK_F5}}))
        << "character events are not passed on";

    // Typed on the keyboard while the window has the focus.
    keys.clear();
    window->Raise();
    window->canvas()->SetFocus();
    pump();
    wxUIActionSimulator keyboard;
    // Puts the pointer in the middle of the 100 x 80 window, since without a window manager
    // keyboard input may depend on where the pointer is.
    keyboard.MouseMove(window->GetScreenPosition() + wxPoint(50, 40));
    pump();
    keyboard.Char('q');
    pump();
    // Key down and key up report a letter by its upper-case code, so typing q is recorded as Q.
    EXPECT_EQ(keys, (std::vector<std::pair<std::string, int>>{{"down", 'Q'}, {"up", 'Q'}}));
}

TEST_F(OutputWindowFrame, ProxiesFollowMovesAndResizesOnlyAfterStartUp) {
    int& rebuilds = proxies_.rebuilds;
    // The fixture has already ended start-up, so the flag is set again before the window is made.
    restart_startup();
    kvn_outputwindow* window = make_window(10, 10, 100, 60);
    window->Move(40, 30);
    window->SetSize(120, 70);
    pump();
    // This covers adding the window to the list as well as the move and the resize.
    EXPECT_EQ(rebuilds, 0) << "during start-up";

    end_startup();
    window->Move(60, 50);
    pump();
    // One move may bring several events, so the test asks for at least one rebuild and not an
    // exact number.
    EXPECT_GE(rebuilds, 1) << "a move after start-up";
    rebuilds = 0;
    window->SetSize(140, 90);
    pump();
    EXPECT_GE(rebuilds, 1) << "a resize after start-up";
    EXPECT_EQ(window->GetClientSize(), wxSize(140, 90));

    rebuilds = 0;
    // This flag is shared by the whole process, so it is put back at the end of the test.
    kvn_shell::set_shutting_down(true);
    window->Move(80, 70);
    pump();
    EXPECT_EQ(rebuilds, 0) << "a move while shutting down";
    kvn_shell::set_shutting_down(false);
}

// One value of the stored setting, and whether the output cursor is then expected while the
// pointer is inside.
struct cursor_case {
    bool setting;
    bool output_cursor_inside;
};

TEST_F(OutputWindowFrame, OutputCursorOnEnterAndDefaultCursorOnLeave) {
    for (const cursor_case c : {cursor_case{true, true}, cursor_case{false, false}}) {
        config_->set_bool("/windows/out/", "hideorusetinyoutwincursor", c.setting);
        kvnApp app(*config_, kvn_app_context::current().modal_dialogs(), kvn_app_context::current().undo_history());
        ASSERT_TRUE(app.setup_output_cursor());
        // The window asks its services for the cursor, so the app's cursor is handed over before
        // the enter event is sent.
        services_.cursor = app.output_cursor();
        kvn_outputwindow* window = make_window(10, 10, 80, 60);
        kvn_GLCanvas* canvas = window->canvas();
        auto send = [canvas](wxEventType type) {
            wxMouseEvent event(type);
            event.SetEventObject(canvas);
            // The result is true when a handler took the event without skipping it, which is what
            // the checks below rely on.
            return canvas->ProcessWindowEvent(event);
        };
        EXPECT_TRUE(send(wxEVT_ENTER_WINDOW)) << "the event is consumed";
        // IsSameAs compares the shared data behind the two cursors, so a different cursor that
        // merely looks alike would not pass.
        EXPECT_EQ(canvas->GetCursor().IsSameAs(app.output_cursor()), c.output_cursor_inside) << "setting " << c.setting;
        EXPECT_TRUE(send(wxEVT_MOTION));
        EXPECT_TRUE(send(wxEVT_LEAVE_WINDOW));
        // A cursor that is not Ok means none is set on the canvas.
        EXPECT_FALSE(canvas->GetCursor().IsOk()) << "the toolkit's default cursor after leaving, setting " << c.setting;
        window->Destroy();
        // Lets the deferred destruction finish before the next case makes its window in the same
        // place, and while this case's app still exists.
        pump(4);
    }
}

}  // namespace
}  // namespace kvn_outwin_test
