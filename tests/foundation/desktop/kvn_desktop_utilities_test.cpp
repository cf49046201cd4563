// Desktop and window utilities on the test display: window geometry in the
// settings, dialog positions, the render-blocking guard, the canvas test,
// frame-rate warnings, the screen saver, the swap interval and the modal
// dialog in front.
#include <gtest/gtest.h>

#include <GL/glew.h>
#include <GL/glx.h>
#include <X11/Xlib.h>

#include <string>

#include <wx/dialog.h>
#include <wx/display.h>
#include <wx/filename.h>
#include <wx/frame.h>

#include "foundation/config/kvn_config.h"
#include "foundation/config/kvn_desktop_settings.h"
#include "foundation/config/kvn_settings.h"
#include "foundation/desktop/kvn_main_frame.h"
#include "foundation/desktop/kvn_monitor_info.h"
#include "foundation/desktop/kvn_render_blocking.h"
#include "foundation/desktop/kvn_window_geometry.h"
#include "foundation/math/kvn_murmur_hash2.h"
#include "foundation/report/kvn_framerate_warnings.h"
#include "foundation/report/kvn_report.h"
#include "foundation/system/kvn_shell_state.h"
#include "foundation/system/kvn_system_services.h"
#include "support/kvn_test_env.h"
#include "support/kvn_test_gl.h"

namespace {

// Each test gets a throw-away home and its own store, so settings that a test doesn't write hold
// their defaults. The home is declared before the store, so it is in place before the store opens
// and is removed after it.
class DesktopUtilities : public ::testing::Test {
protected:
    kvn_test::temp_home home;
    std::unique_ptr<kvn_config> cfg;  // the test's own store, on the throw-away home's file

    void SetUp() override {
        // A failed assertion here ends SetUp before the store exists. The test body is then
        // skipped, and TearDown resets an empty pointer, which does nothing.
        ASSERT_TRUE(kvn_test::require_gui());
        cfg = std::make_unique<kvn_config>(kvn_config::user_file_path());
    }
    void TearDown() override { cfg.reset(); }
};

// Asks over a connection of its own, so the number comes from the display server and not from
// anything the tested code remembers.
int screen_saver_timeout() {
    Display* display = XOpenDisplay(nullptr);
    int timeout = -1, interval = 0, blanking = 0, exposures = 0;
    XGetScreenSaver(display, &timeout, &interval, &blanking, &exposures);
    XCloseDisplay(display);
    return timeout;
}

// The display server outlives the test programs: a program that ended
// without switching the screen saver back leaves it off for everyone after.
void set_screen_saver_timeout(int seconds) {
    Display* display = XOpenDisplay(nullptr);
    int timeout = -1, interval = 0, blanking = 0, exposures = 0;
    // XSetScreenSaver takes all four values at once, so the current ones are read first and three
    // of them are handed back unchanged. Closing the connection also delivers the request, so a
    // later reader sees the new timeout.
    XGetScreenSaver(display, &timeout, &interval, &blanking, &exposures);
    XSetScreenSaver(display, seconds, interval, blanking, exposures);
    XCloseDisplay(display);
}

}  // namespace

TEST_F(DesktopUtilities, MainWindowGeometryDefaultsAndLastVariant) {
    // The rectangles below are plain pixel numbers that hold only at scale 1.0, so the test stops
    // here on a scaled display.
    ASSERT_EQ(wxDisplay(0u).GetScaleFactor(), 1.0);
    EXPECT_EQ(restore_main_window_geometry(*cfg, false), wxRect(10, 10, 1100, 700));

    store_main_window_geometry(*cfg, wxRect(40, 30, 800, 600), true);
    // Reading the raw keys pins the section and key names of the stored form. A store and a
    // restore that agreed on other names would pass the round trip alone.
    EXPECT_EQ(cfg->get_int("/windows/mainV7/", "lastposX", 0), 40);
    EXPECT_EQ(cfg->get_int("/windows/mainV7/", "lastsizeY", 0), 600);
    EXPECT_EQ(restore_main_window_geometry(*cfg, true), wxRect(40, 30, 800, 600));
    EXPECT_EQ(restore_main_window_geometry(*cfg, false), wxRect(10, 10, 1100, 700));  // the other variant untouched

    // A corner on no display is stored and restored as it is.
    store_main_window_geometry(*cfg, wxRect(-9000, -9000, 333, 222), false);
    EXPECT_EQ(restore_main_window_geometry(*cfg, false), wxRect(-9000, -9000, 333, 222));
}

TEST_F(DesktopUtilities, DialogPositionFromItsSection) {
    // Nothing is stored for this dialog, so 50, 50 is the default position. The section name is
    // built from the dialog's name: "Media" reads /dialogMedia/.
    EXPECT_EQ(get_dialog_position(*cfg, "About"), wxPoint(50, 50));
    cfg->set_int("/dialogMedia/", "posx", 120);
    cfg->set_int("/dialogMedia/", "posy", 80);
    EXPECT_EQ(get_dialog_position(*cfg, "Media"), wxPoint(120, 80));
}

TEST_F(DesktopUtilities, NestedRenderBlockingResumesAfterOuterEnd) {
    // The blocking state belongs to the whole process, so a block left open by an earlier test
    // would falsify every check below.
    ASSERT_FALSE(kvn_shell::rendering_suspended());
    {
        render_block_scope outer;
        {
            render_block_scope inner;
            EXPECT_EQ(render_block_depth(), 2);
        }
        // The inner end takes the depth from 2 to 1, and rendering stays suspended until it
        // reaches 0.
        EXPECT_TRUE(kvn_shell::rendering_suspended());
    }
    EXPECT_FALSE(kvn_shell::rendering_suspended());
    // The guard also ends when an exception leaves the guarded code.
    EXPECT_THROW(
        {
            render_block_scope guard;
            throw std::runtime_error("load failed");
        },
        std::runtime_error);
    EXPECT_FALSE(kvn_shell::rendering_suspended());
    EXPECT_EQ(render_block_depth(), 0);
}

TEST_F(DesktopUtilities, CanvasEdgesCountAsInside) {
    // On a canvas of 100 x 50 the point 100, 50 still counts as inside, while 101 or 51 is
    // outside. Both limits are inclusive, one more than the pixel columns 0 to 99 would suggest.
    kvn_shell::set_canvas_size(100, 50);
    struct probe {
        wxPoint point;
        bool inside;
    };
    for (const probe& p : {probe{{0, 0}, true}, probe{{100, 50}, true}, probe{{-1, 0}, false}, probe{{101, 10}, false},
                           probe{{50, 51}, false}})
        EXPECT_EQ(is_point_on_canvas(p.point), p.inside) << p.point.x << "," << p.point.y;
    // The canvas size is shared by the whole process, so it is put back for the tests that follow.
    kvn_shell::set_canvas_size(0, 0);
}

TEST_F(DesktopUtilities, MediaFramerateMismatchAtTwoDecimals) {
    struct media_case {
        int engine_rate;
        double frame_ms;
        bool warns;
    };
    // The periods are compared as rounded to two decimals. At 30 fps the engine takes 33.33 ms; 60
    // fps media takes 16.67 ms, and twice that is 33.34, so it warns. At 25 fps the engine takes
    // 40 ms, which 20 ms media divides evenly, so it stays silent.
    const media_case cases[] = {
        {30, 1000.0 / 30, false}, {30, 40.0, true}, {30, 1000.0 / 60, true},
        {25, 20.0, false},        {0, 40.0, false}, {-5, 40.0, false},  // an invalid engine rate compares nothing
    };
    for (const media_case& c : cases) {
        cfg->set_int("/performance/", "framerate", c.engine_rate);
        // A new recorder for each row keeps one row's warning from counting for the next.
        kvn_test::log_recorder log;
        warn_media_framerate_mismatch(*cfg, c.frame_ms, wxFileName("/media/clip.mov"));
        bool warned = false;
        for (const std::string& text : log.texts(wxLOG_Message))
            warned = warned || text.rfind("Quality Warning", 0) == 0;
        EXPECT_EQ(warned, c.warns) << c.engine_rate << " fps engine, " << c.frame_ms << " ms media";
    }

    // The second half pins the whole text and that it comes exactly once. The engine period in it
    // is 1000 / 30, printed as 33.33.
    cfg->set_int("/performance/", "framerate", 30);
    kvn_test::log_recorder log;
    warn_media_framerate_mismatch(*cfg, 40.0, wxFileName("/media/clip.mov"));
    ASSERT_EQ(log.texts(wxLOG_Message).size(), 1u);
    EXPECT_EQ(log.texts(wxLOG_Message)[0],
              "Quality Warning: Media Frame Rate of clip.mov ( 40 ms per frame ) is not a multiple of the video "
              "engine framerate ( 33.33 ms per frame )");

    // The same mismatch as before, so silence can only come from the switch.
    cfg->set_bool("/performance/", "warn_media_framerate_mismatch", false);
    log.clear();
    warn_media_framerate_mismatch(*cfg, 40.0, wxFileName("/media/clip.mov"));
    EXPECT_TRUE(log.texts(wxLOG_Message).empty());
}

TEST_F(DesktopUtilities, MonitorRefreshMismatch) {
    const std::vector<kvn_monitor_info> monitors = enumerate_monitors();
    ASSERT_FALSE(monitors.empty());
    const int refresh = monitors[0].current_mode.GetRefresh();
    // A virtual display may report no rate, and without one there is no matching engine rate to
    // set.
    if (refresh <= 0) GTEST_SKIP() << "the display reports no refresh rate";

    cfg->set_int("/performance/", "framerate", refresh);
    kvn_test::log_recorder log;
    warn_monitor_framerate_mismatch(*cfg);
    EXPECT_TRUE(log.texts(wxLOG_Message).empty());

    // A positive rate is never a multiple of the next higher number, for example 60 against 61, so
    // this warns whatever the display reports.
    cfg->set_int("/performance/", "framerate", refresh + 1);
    warn_monitor_framerate_mismatch(*cfg);
    ASSERT_FALSE(log.texts(wxLOG_Message).empty());
    const std::string expected = "Quality Warning: Display Refresh Rate " +
                                 wxString(monitors[0].device_name).utf8_string() + " (" + std::to_string(refresh) +
                                 "Hz) is not a multiple of the video engine framerate (" + std::to_string(refresh + 1) +
                                 "Hz)";
    EXPECT_EQ(log.texts(wxLOG_Message)[0], expected);

    cfg->set_int("/performance/", "framerate", 0);  // invalid: no division, no warning
    log.clear();
    warn_monitor_framerate_mismatch(*cfg);
    for (const std::string& text : log.texts(wxLOG_Message))
        EXPECT_EQ(text.rfind("Quality Warning", 0), std::string::npos);
}

TEST_F(DesktopUtilities, PowerManagementSwitchesTheScreenSaver) {
    // Starts from a known value other than 0; otherwise "left alone" and "switched off" would look
    // the same.
    set_screen_saver_timeout(600);
    const int before = screen_saver_timeout();
    ASSERT_EQ(before, 600);

    cfg->set_bool("/stability/", "power_management", false);
    set_power_management(*cfg, false);
    EXPECT_EQ(screen_saver_timeout(), before);  // left alone

    cfg->set_bool("/stability/", "power_management", true);
    // With the setting on, false turns the screen saver off, seen as timeout 0, and true brings
    // back the 600 seconds from before. The calls have to come in this order, as the second undoes
    // the first.
    set_power_management(*cfg, false);
    EXPECT_EQ(screen_saver_timeout(), 0);
    set_power_management(*cfg, true);
    EXPECT_EQ(screen_saver_timeout(), before);
}

TEST_F(DesktopUtilities, VsyncSetsTheSwapInterval) {
    kvn_test::gl_window window;
    ASSERT_TRUE(window.ok());
    Display* display = glXGetCurrentDisplay();
    ASSERT_NE(display, nullptr) << "the test window's context is not a GLX one";
    const char* extensions = glXQueryExtensionsString(display, DefaultScreen(display));
    if (!extensions || std::string(extensions).find("GLX_EXT_swap_control") == std::string::npos)
        GTEST_SKIP() << "no GLX_EXT_swap_control to read the interval back";
    auto interval = [&] {
        // Starts at 99, which neither check accepts, so a query that writes nothing can't pass.
        unsigned value = 99;
        glXQueryDrawable(display, glXGetCurrentDrawable(), GLX_SWAP_INTERVAL_EXT, &value);
        return value;
    };
    cfg->set_bool("/performance/", "vsync", true);
    apply_vsync_setting(*cfg);
    EXPECT_EQ(interval(), 1u);
    cfg->set_bool("/performance/", "vsync", false);
    apply_vsync_setting(*cfg);
    EXPECT_EQ(interval(), 0u);
}

TEST_F(DesktopUtilities, ModalDialogInFrontIsFound) {
    EXPECT_EQ(find_active_modal_dialog(), nullptr);
    wxDialog dialog(nullptr, wxID_ANY, "modal");
    wxDialog* found = nullptr;
    // The call is queued and runs only inside the event loop of ShowModal, when the dialog is
    // modal. Its EndModal lets ShowModal return; without it the test would hang.
    dialog.CallAfter([&] {
        found = find_active_modal_dialog();
        dialog.EndModal(wxID_OK);
    });
    dialog.ShowModal();
    EXPECT_EQ(found, &dialog);
    EXPECT_EQ(find_active_modal_dialog(), nullptr);  // shown, but no longer modal
}

TEST(SystemServices, HashAndSharedLock) {
    const std::string text = "universe 1";
    // The hash covers the bytes of the text without the closing null, with seed 0.
    EXPECT_EQ(hash_string(text), murmur_hash2(text.data(), static_cast<std::int32_t>(text.size()), 0));
    // Compares addresses: callers exclude each other only if each call hands out the same lock
    // object.
    EXPECT_EQ(&get_shared_io_lock(), &get_shared_io_lock());
    EXPECT_GT(get_memory_status(), 0u);
}
