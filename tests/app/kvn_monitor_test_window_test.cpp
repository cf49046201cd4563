// A monitor proxy's test window under Xvfb: made hidden, outside the list
// of output windows, with the main canvas's context current again; a flash
// presents the mode colour at once, one display-mode frame spent; it goes
// with its owner.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include <wx/toplevel.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include "app/composition/kvn_monitor_test_window.h"
#include "outwin/kvn_outwin_fixture.h"

namespace kvn_outwin_test {
namespace {

using MonitorTestWindow = OutputWindowTest;

// The output window that is not in the list: the test window.
kvn_outputwindow* monitor_test_window_frame(const kvn_output_windows& windows) {
    for (wxWindow* top : wxTopLevelWindows) {
        auto* window = dynamic_cast<kvn_outputwindow*>(top);
        if (!window || window->IsBeingDeleted()) continue;
        if (std::find(windows.list().begin(), windows.list().end(), window) == windows.list().end()) return window;
    }
    return nullptr;
}

// What the display server shows of the window's canvas (y from the top).
rgba monitor_test_window_screen_pixel(kvn_outputwindow& window, int x, int y) {
    Display* display = XOpenDisplay(nullptr);
    if (!display) return {};
    XImage* image = XGetImage(display, window.canvas()->GetXWindow(), x, y, 1, 1, AllPlanes, ZPixmap);
    rgba pixel{};
    if (image) {
        const unsigned long value = XGetPixel(image, 0, 0);
        pixel = {static_cast<unsigned char>((value >> 16) & 0xff), static_cast<unsigned char>((value >> 8) & 0xff),
                 static_cast<unsigned char>(value & 0xff), 255};
        XDestroyImage(image);
    }
    XCloseDisplay(display);
    return pixel;
}

// Red with the display's name for 20 frames, placed at (20, 30) in 160 x 90.
void look_red_for_20_frames(kvn_monitor_test_window& test_window) {
    kvn_output_display_mode look;
    look.color = {1.0f, 0.0f, 0.0f, 1.0f};
    look.name = "Monitor: TEST";
    test_window.set_look(look);
    test_window.set_frames(20);
    test_window.place({20, 30, 160, 90}, true);
}

TEST_F(MonitorTestWindow, MadeHiddenOutsideTheListAndFlashesTheModeColour) {
    auto test_window = std::make_unique<kvn_monitor_test_window>(windows_);
    EXPECT_EQ(current_drawable(), main_canvas_->GetXWindow()) << "the main canvas is current again";
    EXPECT_EQ(windows_.count(), 0u) << "not one of the output windows";
    kvn_outputwindow* frame = monitor_test_window_frame(windows_);
    ASSERT_NE(frame, nullptr);
    EXPECT_FALSE(frame->IsShown());

    look_red_for_20_frames(*test_window);
    test_window->show(true);
    pump();
    test_window->present();
    EXPECT_EQ(test_window->frames(), 19) << "one frame presented";
    EXPECT_TRUE(frame->IsShown());
    EXPECT_EQ(frame->GetClientSize(), wxSize(160, 90));
    // A loaded X server may show the new window's first frame late: present
    // again until the screen shows it, for at most about five seconds.
    rgba shown{};
    for (int attempt = 0; attempt < 50; ++attempt) {
        pump();
        shown = monitor_test_window_screen_pixel(*frame, 150, 5);
        if (near(shown, red)) break;
        test_window->present();
    }
    EXPECT_TRUE(near(shown, red)) << text_of(shown);
    EXPECT_EQ(current_drawable(), main_canvas_->GetXWindow());

    test_window.reset();
    pump();
    EXPECT_EQ(monitor_test_window_frame(windows_), nullptr) << "the window went with its owner";
}

// Shown, hidden and shown again without a frame rendered for it: each time
// the display server maps the window, it draws its look itself, and no
// display-mode frame is spent.
TEST_F(MonitorTestWindow, EachShowingPaintsTheModeColourWithoutSpendingAFrame) {
    auto test_window = std::make_unique<kvn_monitor_test_window>(windows_);
    kvn_outputwindow* frame = monitor_test_window_frame(windows_);
    ASSERT_NE(frame, nullptr);
    look_red_for_20_frames(*test_window);
    for (int showing = 0; showing < 2; ++showing) {
        test_window->show(true);
        rgba shown{};
        for (int attempt = 0; attempt < 50 && !near(shown, red); ++attempt) {
            pump();
            shown = monitor_test_window_screen_pixel(*frame, 150, 5);
        }
        EXPECT_TRUE(near(shown, red)) << "showing " << showing << ": " << text_of(shown);
        EXPECT_EQ(test_window->frames(), 20);
        test_window->show(false);
        pump();
        EXPECT_FALSE(frame->IsShown());
    }
    EXPECT_EQ(current_drawable(), main_canvas_->GetXWindow());
}

}  // namespace
}  // namespace kvn_outwin_test
