// The start-up splash: its texts at display scales 1 and 1.5, the setting
// that switches it off, a missing picture, and its closing on key or
// button presses (not on motion) and by its timer.
#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/bitmap.h>
#include <wx/dcmemory.h>
#include <wx/filename.h>

#include <filesystem>

#include "app/kvnSplashScreen.h"
#include "app/kvn_show_splash.h"
#include "foundation/config/kvn_config.h"
#include "foundation/config/kvn_settings.h"
#include "foundation/system/kvn_shell_state.h"
#include "support/kvn_scratch_config.h"
#include "support/kvn_test_env.h"

namespace {

// Gives each test a scratch configuration and a picture folder of its own, then drives a real
// splash window. A test writes the picture, calls kvn_show_splash and hands events straight to the
// window, so no real input or waiting is needed. Closing takes effect only in idle processing, so
// the tests call settle before they ask whether the window has gone. They ask by window id,
// because the splash pointer must not be used once the window may have been deleted.
class Splash : public ::testing::Test {
protected:
    void SetUp() override {
        if (!kvn_test::require_gui()) GTEST_SKIP() << "no display";
        // The process id in the name keeps test processes that run at the same time out of each
        // other's folders.
        folder = std::filesystem::temp_directory_path() / ("kvn_splash_" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder);
    }
    void TearDown() override {
        settle();
        std::filesystem::remove_all(folder);
    }
    // A picture of the test's own: grey with a black frame.
    void write_picture() {
        wxBitmap picture(320, 240, 24);
        {
            // The inner scope ends the memory DC before SaveFile, since wxWidgets wants a bitmap
            // released from its DC before it is used elsewhere.
            wxMemoryDC dc(picture);
            dc.SetBackground(*wxBLACK_BRUSH);
            dc.Clear();
            dc.SetBrush(wxBrush(wxColour(40, 40, 40)));
            // Leaves 10 pixels of the black background on each side: 10 + 300 is 10 short of 320,
            // and 10 + 220 is 10 short of 240.
            dc.DrawRectangle(10, 10, 300, 220);
        }
        ASSERT_TRUE(picture.SaveFile(wxString(folder_text() + "/" + kvn_splash_picture_name), wxBITMAP_TYPE_BMP));
    }
    std::string folder_text() const { return folder.string(); }
    // wxWidgets puts a destroyed top-level window on a list that idle processing empties, so
    // without these passes a closed splash could still be found.
    static void settle() {
        for (int i = 0; i < 3; ++i) wxTheApp->ProcessIdle();
    }
    static bool splash_window_exists() { return wxWindow::FindWindowById(kvn_shell::splash_window_id) != nullptr; }

    kvn_test::scratch_config config;
    std::filesystem::path folder;
};

TEST(SplashText, PlacesAndSizesFollowTheDisplayScale) {
    struct expected {
        float u;
        int x, y[3], size[3];
    };
    // The second row is the first times 1.5, for example x 120 becomes 180, y 364 becomes 546 and
    // size 16 becomes 24.
    for (const expected& e :
         {expected{1.0f, 120, {340, 364, 400}, {16, 24, 16}}, expected{1.5f, 180, {510, 546, 600}, {24, 36, 24}}}) {
        const auto places = kvnSplashScreen::text_layout(e.u);
        for (int i = 0; i < 3; ++i) {
            SCOPED_TRACE(std::to_string(e.u) + " text " + std::to_string(i));
            EXPECT_EQ(places[i].x, e.x);
            EXPECT_EQ(places[i].y, e.y[i]);
            EXPECT_EQ(places[i].point_size, e.size[i]);
        }
    }
    const auto places = kvnSplashScreen::text_layout(1.0f);
    EXPECT_EQ(places[0].text, "Kovanta");
    EXPECT_EQ(places[1].text, "Scenwright");
    EXPECT_EQ(places[2].text, "Version 7.0.14");
    EXPECT_EQ(places[1].weight, wxFONTWEIGHT_BOLD);
}

TEST_F(Splash, SwitchedOffOrWithoutPictureThereIsNone) {
    write_picture();
    // The picture exists here, so the null result comes from the setting alone; below, the setting
    // is on and only the folder is wrong.
    config->set(kvn_settings::windows_misc_showsplash, false);
    EXPECT_EQ(kvn_show_splash(*config, folder_text()), nullptr);
    EXPECT_FALSE(kvn_shell::is_splash_shown());
    config->set(kvn_settings::windows_misc_showsplash, true);
    EXPECT_EQ(kvn_show_splash(*config, folder_text() + "/missing"), nullptr);
    EXPECT_FALSE(kvn_shell::is_splash_shown());
}

TEST_F(Splash, ShowsUntilAKeyOrButtonPressNotOnMotionOrRelease) {
    write_picture();
    const wxEventType presses[] = {wxEVT_KEY_DOWN, wxEVT_LEFT_DOWN, wxEVT_RIGHT_DOWN, wxEVT_MIDDLE_DOWN};
    // Each press closes its splash, so every round shows a new one.
    for (const wxEventType press : presses) {
        kvnSplashScreen* splash = kvn_show_splash(*config, folder_text());
        ASSERT_NE(splash, nullptr);
        EXPECT_EQ(splash->GetId(), kvn_shell::splash_window_id);
        EXPECT_TRUE(splash->IsShown());
        EXPECT_TRUE(splash->painted()) << "painted before the start-up goes on";
        EXPECT_EQ(splash->GetParent(), nullptr);
        EXPECT_EQ(splash->GetClientSize(), wxWindow::FromDIP(wxSize(320, 240), nullptr));
        EXPECT_TRUE(kvn_shell::is_splash_shown());
        wxMouseEvent motion(wxEVT_MOTION);
        EXPECT_EQ(splash->FilterEvent(motion), wxEventFilter::Event_Skip);
        wxMouseEvent release(wxEVT_LEFT_UP);
        splash->FilterEvent(release);
        settle();
        // Settling first shows that motion and release did not even queue a close. The check is
        // fatal because the splash pointer is used again below.
        ASSERT_TRUE(splash_window_exists());
        if (press == wxEVT_KEY_DOWN) {
            wxKeyEvent key(press);
            EXPECT_EQ(splash->FilterEvent(key), wxEventFilter::Event_Skip);
        } else {
            wxMouseEvent button(press);
            splash->FilterEvent(button);
        }
        settle();
        EXPECT_FALSE(splash_window_exists());
        EXPECT_FALSE(kvn_shell::is_splash_shown());
    }
}

TEST_F(Splash, ClosesWhenItsEightSecondTimerFires) {
    write_picture();
    kvnSplashScreen* splash = kvn_show_splash(*config, folder_text());
    ASSERT_NE(splash, nullptr);
    EXPECT_TRUE(splash->timer().IsRunning());
    EXPECT_TRUE(splash->timer().IsOneShot());
    EXPECT_EQ(splash->timer().GetInterval(), 8000);
    // The timer's expiry, delivered at once in place of 8 s of waiting.
    wxTimerEvent expiry(splash->timer());
    splash->ProcessWindowEvent(expiry);
    settle();
    EXPECT_FALSE(splash_window_exists());
}

}  // namespace
