// The output proxies: layout over the main frame, names and mode labels,
// warnings, display-mode counters, drags, the monitor changes, "Cover
// monitors:", and what no proxy ever does (duplicate, store).
#include <gtest/gtest.h>
#include <tinyxml.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include <wx/glcanvas.h>

#include "foundation/gl/kvn_gl_matrix.h"
#include "foundation/gl/kvn_gl_shadow.h"
#include "foundation/gl/kvn_gl_state.h"
#include "foundation/system/kvn_shell_state.h"
#include "keystone/kvn_keystone2_editor_fixture.h"
#include "keystone/outputs/kvn_display_record.h"
#include "keystone/outputs/kvn_keystone2element_proxy_monitor.h"
#include "keystone/outputs/kvn_keystone2element_proxy_outputwindow.h"
#include "keystone/outputs/kvn_output_proxy_lists.h"
#include "keystone/views/kvn_keystone2_monitors_section.h"
#include "support/kvn_test_gl.h"
#include "widgets/events/kvn_widget_mouse_event.h"
#include "widgets/kvn_imgui_test_frame.h"
#include "widgets/kvn_main_frame_scope.h"

namespace {

// Lists 1280x720 first and the monitor's own size second, with the second as the current mode. A
// test that leaves the modes alone therefore starts at mode index 1, and index 0 is a real change
// of size.
kvn_monitor_info op_monitor(const wxString& name, const wxRect& rect, bool primary = false) {
    kvn_monitor_info monitor;
    monitor.geometry = rect;
    monitor.device_name = name.ToStdWstring();
    monitor.primary = primary;
    monitor.scale_factor = 1.0;
    monitor.video_modes = {wxVideoMode(1280, 720, 32, 60), wxVideoMode(rect.width, rect.height, 32, 60)};
    monitor.current_mode = wxVideoMode(rect.width, rect.height, 32, 60);
    return monitor;
}

// Works on an editor whose element list is emptied in SetUp, so what the tests find there comes
// from rebuild_output_proxies() and the fake monitors and windows in targets.
class OutputProxies : public kvn_test::keystone2_editor_test {
protected:
    void SetUp() override {
        keystone2_editor_test::SetUp();
        // A skip inside the base SetUp only leaves that function, so this check is needed before
        // the editor is touched.
        if (IsSkipped()) return;
        // Set before any rebuild, because the proxies take their monitors and windows from here.
        // The fake is a member, so the pointer stays valid through TearDown.
        services.targets = &targets;
        keystone->clear_elements();
    }

    // Filters by dynamic type and keeps list order, so at(1) belongs to the second monitor. With
    // the common base class as T it returns both proxy kinds. The pointers are plain ones: fetch
    // them again after a rebuild that changes the count.
    template <class T>
    std::vector<T*> proxies() {
        std::vector<T*> found;
        for (const auto& entry : keystone->elements()) {
            if (auto* proxy = dynamic_cast<T*>(entry.target())) found.push_back(proxy);
        }
        return found;
    }
    // Uses EXPECT because ASSERT cannot stand in a function that returns a value. With an empty
    // list at(0) then throws, which fails the test instead of reading a missing proxy.
    kvn_keystone2element_proxy_monitor& only_monitor() {
        keystone->rebuild_output_proxies();
        const auto monitors = proxies<kvn_keystone2element_proxy_monitor>();
        EXPECT_EQ(monitors.size(), 1u);
        return *monitors.at(0);
    }
    // Keeps the order in which the pivots are stored: bottom left, top left, bottom right, top
    // right. Index 3 is thus the top right corner.
    static std::vector<std::pair<float, float>> corners(kvn_keystone2element& element) {
        std::vector<std::pair<float, float>> list;
        for (const auto& pivot : element.pivots) {
            const auto position = pivot.target()->get_position();
            list.emplace_back(static_cast<float>(position.first), static_cast<float>(position.second));
        }
        return list;
    }

    kvn_test::fake_display_targets targets;
};

// Pivot coordinates are fractions of the main frame with y pointing up, while display rectangles
// are pixels with y pointing down. In the second case left is (1100 - 100) / 1000 = 1.0, right is
// (1900 - 100) / 1000 = 1.8, and bottom is 1 - (650 - 50) / 500 = -0.2.
TEST_F(OutputProxies, CornerPivotsFollowTheRecordOverTheMainFrame) {
    struct layout_case {
        wxRect frame;
        wxRect monitor;
        float left, right, top, bottom;
    };
    const std::vector<layout_case> cases{
        {{0, 0, 1920, 1080}, {0, 0, 1920, 1080}, 0.0f, 1.0f, 1.0f, 0.0f},
        {{100, 50, 1000, 500}, {1100, 50, 800, 600}, 1.0f, 1.8f, 1.0f, -0.2f},
    };
    for (const layout_case& c : cases) {
        targets.frame = c.frame;
        targets.monitor_list = {op_monitor("DP-1", c.monitor)};
        // Both cases have one monitor, and an unchanged count keeps the existing proxy. Clearing
        // the list makes each case start with a new one.
        keystone->clear_elements();
        auto& proxy = only_monitor();
        // Called by hand because nothing is drawn here; otherwise a pending layout waits for the
        // first drawing.
        proxy.layout_pivots_from_display();
        const auto got = corners(proxy);
        // Has to be an ASSERT, since the loop below indexes four corners.
        ASSERT_EQ(got.size(), 4u);
        const std::vector<std::pair<float, float>> want{
            {c.left, c.bottom}, {c.left, c.top}, {c.right, c.bottom}, {c.right, c.top}};
        for (std::size_t i = 0; i < 4; ++i) {
            EXPECT_NEAR(got[i].first, want[i].first, 1e-5) << "pivot " << i;
            EXPECT_NEAR(got[i].second, want[i].second, 1e-5) << "pivot " << i;
        }
        const auto label = proxy.name_pivot->get_position();
        EXPECT_NEAR(label.first, c.left, 1e-5);
        EXPECT_NEAR(label.second, c.top + 0.3, 1e-5) << "a monitor's label stands above it";
        EXPECT_EQ(proxy.keystone_element_name, "DP-1");
    }
}

// Both frame sizes are divisors in the layout, so a width or height of zero must end it before any
// pivot is moved.
TEST_F(OutputProxies, AMainFrameWithoutAreaLeavesTheLayoutAlone) {
    targets.monitor_list = {op_monitor("DP-1", {0, 0, 1920, 1080})};
    auto& proxy = only_monitor();
    const auto before = corners(proxy);
    // One frame lacks width and the other height, so each axis is tried alone.
    for (const wxRect frame : {wxRect(0, 0, 0, 500), wxRect(0, 0, 1000, 0)}) {
        targets.frame = frame;
        proxy.layout_pivots_from_display();
        EXPECT_EQ(corners(proxy), before);
        // Comparing with the earlier corners would not notice an infinity that was already there,
        // so the values are checked as well.
        for (const auto& [px, py] : corners(proxy)) EXPECT_TRUE(std::isfinite(px) && std::isfinite(py));
    }
}

// The two scale fields get different values to tell them apart: the 150% in the last warning comes
// from scale_factor 1.5, not from scale_x 1.25. The rate warning appears because 50 is not a
// multiple of 30, as 60 would be.
TEST_F(OutputProxies, NamesModeLabelsAndWarnings) {
    kvn_monitor_info monitor = op_monitor("DP-1", {0, 0, 1920, 1080}, true);
    monitor.friendly_name = L"Wall";
    monitor.scale_x = 1.25f;
    monitor.scale_factor = 1.5;
    monitor.current_mode = wxVideoMode(1920, 1080, 32, 50);
    // Both modes have the same size and depth, so index 1 can only be found by comparing the
    // refresh rate too.
    monitor.video_modes = {wxVideoMode(1920, 1080, 32, 60), wxVideoMode(1920, 1080, 32, 50)};
    targets.monitor_list = {monitor};
    auto& proxy = only_monitor();
    EXPECT_EQ(proxy.keystone_element_name, "DP-1") << "named from the start";
    EXPECT_EQ(proxy.get_display_name(), "Monitor: DP-1/Wall (Primary)");
    EXPECT_EQ(proxy.get_mode_labels(), (std::vector<wxString>{"1920x1080/ 32bpp/ 60Hz", "1920x1080/ 32bpp/ 50Hz"}));
    EXPECT_EQ(proxy.get_current_mode_index(), 1);
    EXPECT_EQ(proxy.get_edit_mode(), 0) << "the primary monitor";
    EXPECT_EQ(proxy.warnings(),
              (std::vector<wxString>{" DPI scaling active",
                                     " Refresh Rate (50Hz) not a \nmultiple of the video engine framerate (30Hz)",
                                     " Monitor display scaling is not 100% (150%)"}));
}

// The listed mode index decides whether anything happens. At -1 apply_monitor_position() returns
// without a request; with a valid index it asks for the mode first and for position and size
// second.
TEST_F(OutputProxies, ChangeAppliesTheListedModeAndPositionOnlyWithAMode) {
    kvn_monitor_info monitor = op_monitor("HDMI-1", {1920, 0, 1920, 1080});
    monitor.current_mode = wxVideoMode(1600, 900, 32, 60);  // not listed
    targets.monitor_list = {op_monitor("DP-1", {0, 0, 1920, 1080}, true), monitor};
    keystone->rebuild_output_proxies();
    auto* proxy = proxies<kvn_keystone2element_proxy_monitor>().at(1);
    EXPECT_EQ(proxy->get_current_mode_index(), -1);
    // A monitor that is not primary gives 1, against 0 for the primary one.
    EXPECT_EQ(proxy->get_edit_mode(), 1);
    proxy->apply_monitor_position(*proxy->get_display_record());
    EXPECT_TRUE(targets.log.empty()) << "no listed mode: nothing to change";

    proxy->set_current_mode_index(0);
    // Writes the record directly, in place of a drag. Only x differs from the reported geometry,
    // so the settings entry shows 2000,0 with the size still 1920x1080.
    proxy->get_display_record()->x = 2000;
    proxy->apply_monitor_position(*proxy->get_display_record());
    EXPECT_EQ(targets.log, (std::vector<std::string>{"mode HDMI-1 1280x720", "settings HDMI-1 2000,0 1920x1080"}));
    // The fake logs the request but still reports its geometry at 1920, so reading the record anew
    // discards the 2000.
    EXPECT_EQ(proxy->get_display_record()->x, 1920) << "re-synced to what the system reports";
}

// The two proxy kinds count in different places. A monitor proxy has a test window that
// draw_output() counts down and hides, while an output-window proxy hands a frame count to the
// window itself, readable in window_list.
TEST_F(OutputProxies, DisplayModeCounters) {
    targets.monitor_list = {op_monitor("DP-1", {0, 0, 1920, 1080})};
    kvn_test::fake_display_targets::window_record window;
    window.view.exists = true;
    window.view.rect = {0, 0, 960, 540};
    targets.window_list = {window};
    auto& monitor = only_monitor();
    auto* output = proxies<kvn_keystone2element_proxy_outputwindow>().at(0);
    // A reference to the live fake window, so the checks below see each change without fetching it
    // again.
    const auto& test_window = *targets.test_windows.at(0);

    monitor.mode_colour = {0.0f, 1.0f, 0.0f, 1.0f};
    monitor.set_display_mode(kvn_keystone2element_proxy_output_base::mode_flash, monitor.mode_colour);
    EXPECT_TRUE(test_window.shown);
    EXPECT_EQ(test_window.rect, wxRect(0, 0, 1920, 1080));
    EXPECT_EQ(test_window.frames, 19) << "20, one shown at once";
    EXPECT_EQ(test_window.look.name, "Monitor: DP-1");
    EXPECT_EQ(monitor.get_output_colour()[1], 1.0f) << "the mode colour while the counter runs";
    // Stays 0 if the window is never hidden; the limit of 25 calls then ends the loop and the
    // comparison with 20 fails.
    int hidden_at = 0;
    for (int frame = 1; frame <= 25 && hidden_at == 0; ++frame) {
        monitor.draw_output();
        if (!test_window.shown) hidden_at = frame;
    }
    // The window is still shown after 19 calls, one for each frame left, and the next call hides
    // it.
    EXPECT_EQ(hidden_at, 20);

    monitor.set_display_mode(kvn_keystone2element_proxy_output_base::mode_solid, {1.0f, 0.0f, 0.0f, 1.0f});
    for (int frame = 0; frame < 5; ++frame) monitor.draw_output();
    EXPECT_TRUE(test_window.shown) << "solid stays";
    monitor.set_display_mode(kvn_keystone2element_proxy_output_base::mode_content, {1.0f, 0.0f, 0.0f, 1.0f});
    // Setting the content mode is not enough to hide the window; it takes this call.
    monitor.draw_output();
    EXPECT_FALSE(test_window.shown) << "content hides it on the next frame";

    output->layout_pivots_from_display();
    output->mode_colour = {0.0f, 0.0f, 1.0f, 1.0f};
    output->set_display_mode(kvn_keystone2element_proxy_output_base::mode_flash, {0.0f, 0.0f, 1.0f, 1.0f});
    // An output window flashes for 10 frames, half as long as a monitor's test window.
    EXPECT_EQ(targets.window_list[0].mode.frames, 10);
    output->set_display_mode(kvn_keystone2element_proxy_output_base::mode_solid, {0.0f, 0.0f, 1.0f, 1.0f});
    // The largest 32-bit signed number serves as "until told otherwise": at 60 frames a second it
    // lasts about 414 days.
    EXPECT_EQ(targets.window_list[0].mode.frames, 2147483647);
    EXPECT_EQ(output->get_editor_colour()[2], 1.0f);
    output->set_display_mode(kvn_keystone2element_proxy_output_base::mode_content, {0.0f, 0.0f, 1.0f, 1.0f});
    EXPECT_EQ(targets.window_list[0].mode.frames, 0);
    // With the counter at 0 the editor colour falls back from the mode colour to the proxy's own
    // faint green.
    EXPECT_EQ(output->get_editor_colour(), (kvn_keystone2element_proxy_output_base::colour4{0.0f, 1.0f, 0.0f, 0.1f}));
}

// The offset is turned from frame fractions into pixels: x becomes 1000 + 0.1 * 1000 = 1100, and y
// becomes 0 - 0.05 * 500 = -25, since up is positive for the proxy and negative for the display.
TEST_F(OutputProxies, ADragMovesTheRecordNotTheMonitor) {
    targets.frame = {0, 0, 1000, 500};
    targets.monitor_list = {op_monitor("DP-1", {1000, 0, 800, 600})};
    auto& proxy = only_monitor();
    proxy.set_position_xy(0.1f, 0.05f);
    // The release is what moves the offset into the record. The offset is then back at zero, so it
    // cannot be added a second time.
    proxy.handle_mouseevent(t_widget_mouse_event{0, 0, t_widget_mouse_event::kind_release, 0});
    const kvn_display_record& record = *proxy.get_display_record();
    EXPECT_EQ(record.x, 1100);
    EXPECT_EQ(record.y, -25);
    EXPECT_EQ(proxy.get_position(), (std::pair<double, double>{0.0, 0.0}));
    EXPECT_TRUE(proxy.relayout_pending);
    EXPECT_TRUE(targets.log.empty()) << "the monitor stays until Change";
}

// Two steps are kept apart: apply_cover_union() changes the record and the pivots, and only
// apply_window_change() moves the real window to the record.
TEST_F(OutputProxies, CoverMonitorsTakesTheUnionAndTheWindowWaitsForChange) {
    targets.monitor_list = {op_monitor("DP-1", {0, 0, 1920, 1080}), op_monitor("DP-2", {1920, 0, 1920, 1080})};
    kvn_test::fake_display_targets::window_record window;
    window.view.exists = true;
    window.view.rect = {10, 10, 640, 480};
    targets.window_list = {window};
    keystone->rebuild_output_proxies();
    auto* output = proxies<kvn_keystone2element_proxy_outputwindow>().at(0);
    kvn_output_proxy_lists& lists = keystone->output_proxy_lists();
    // One mark for each monitor, in list order. With both set the union runs from x 0 to 1920 +
    // 1920 = 3840.
    lists.cover_marks() = {true, true};
    output->apply_cover_union();
    EXPECT_EQ(lists.cover_union(), wxRect(0, 0, 3840, 1080));
    const kvn_display_record& record = *output->get_display_record();
    EXPECT_EQ(wxRect(record.x, record.y, record.width, record.height), wxRect(0, 0, 3840, 1080));
    // No frame is set in this test: 2.0 is the right edge 3840 over a main frame 1920 wide, so the
    // expectation depends on the fake's initial frame.
    EXPECT_NEAR(corners(*output)[3].first, 2.0, 1e-5) << "the pivots follow";
    EXPECT_EQ(targets.window_list[0].view.rect, wxRect(10, 10, 640, 480)) << "the window keeps its place";

    // Raised by hand so that the check below proves that applying the change lowers it.
    lists.changes_pending = true;
    output->apply_window_change();
    EXPECT_EQ(targets.window_list[0].view.rect, wxRect(0, 0, 3840, 1080));
    EXPECT_FALSE(lists.changes_pending);
    EXPECT_EQ(proxies<kvn_keystone2element_proxy_outputwindow>().size(), 1u);
}

TEST_F(OutputProxies, NoProxyIsDuplicatedOrStoredAndAMissingRecordIsHarmless) {
    targets.monitor_list = {op_monitor("DP-1", {0, 0, 1920, 1080})};
    targets.windows = 1;
    keystone->rebuild_output_proxies();
    for (const auto& entry : keystone->elements()) {
        kvn_keystone2element& proxy = *entry.target();
        // A try block rather than EXPECT_THROW, because the message text is checked too. An
        // exception of another type escapes and fails the test.
        try {
            proxy.duplicate();
            ADD_FAILURE() << "a proxy was duplicated";
        } catch (const std::runtime_error& error) {
            EXPECT_STREQ(error.what(), "M011: Cannot duplicate this type of keystone2 element");
        }
        TiXmlElement parent("parent");
        proxy.store_xml(&parent);
        EXPECT_TRUE(parent.NoChildren());
    }
    // Checks the whole file besides the single elements: types 6 and 7 are the monitor and
    // output-window proxies, and neither may reach the saved elements.
    const std::filesystem::path saved = home.root() / "proxies.kvnkeystone2";
    ASSERT_TRUE(keystone->write_file(wxString::FromUTF8(saved.string())));
    std::ifstream in(saved);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text.find("type=\"6\""), std::string::npos) << text;
    EXPECT_EQ(text.find("type=\"7\""), std::string::npos) << text;

    // The window count only: the output-window proxy finds a record but no window.
    auto* output = proxies<kvn_keystone2element_proxy_outputwindow>().at(0);
    // No result to compare: the call passes if it returns although no window stands behind the
    // record.
    output->set_display_mode(kvn_keystone2element_proxy_output_base::mode_flash, {1.0f, 0.0f, 0.0f, 1.0f});

    targets.monitor_list.clear();
    auto& monitor = *proxies<kvn_keystone2element_proxy_monitor>().at(0);
    // Refreshes only the monitor list. A full rebuild would see the count drop to zero and remove
    // the proxy, and this test needs one that has outlived its monitor.
    keystone->output_proxy_lists().refresh_monitor_list();
    EXPECT_EQ(monitor.get_display_record(), nullptr);
    EXPECT_EQ(monitor.get_display_name(), "");
    monitor.set_position_xy(0.2f, 0.2f);
    monitor.apply_drag_to_record();
    monitor.set_display_mode(kvn_keystone2element_proxy_output_base::mode_flash, {1.0f, 0.0f, 0.0f, 1.0f});
    // With a record the count is 19 after this call, because one frame is shown at once. Without
    // one no frame is used up.
    EXPECT_EQ(targets.test_windows.at(0)->frames, 20) << "the counter is set, the window neither moved nor shown";
    EXPECT_FALSE(targets.test_windows.at(0)->shown);
}

// A changed count replaces all monitor proxies, including the one whose monitor is still there.
TEST_F(OutputProxies, RebuildOnAChangedMonitorCountReleasesTheOldTestWindows) {
    targets.monitor_list = {op_monitor("DP-1", {0, 0, 1920, 1080})};
    keystone->rebuild_output_proxies();
    ASSERT_EQ(targets.test_windows.size(), 1u);
    targets.monitor_list.push_back(op_monitor("DP-2", {1920, 0, 1920, 1080}));
    keystone->rebuild_output_proxies();
    EXPECT_EQ(proxies<kvn_keystone2element_proxy_monitor>().size(), 2u);
    // The fake keeps destroyed windows in its list: one from the first rebuild plus two from the
    // second make three.
    EXPECT_EQ(targets.test_windows.size(), 3u);
    EXPECT_TRUE(targets.test_windows[0]->destroyed) << "the proxy left the list: its window goes";
    EXPECT_FALSE(targets.test_windows[1]->destroyed);

    // Moves the second monitor below the first without changing the count, so the new position
    // must reach the existing proxy's record.
    targets.monitor_list[1].geometry = {0, 1080, 1920, 1080};
    keystone->rebuild_output_proxies();
    EXPECT_EQ(targets.test_windows.size(), 3u) << "same count: the proxies are synced, not made anew";
    EXPECT_EQ(proxies<kvn_keystone2element_proxy_monitor>().at(1)->get_display_record()->y, 1080);
}

}  // namespace

namespace {

// The "Monitors and Output" section and the proxies' panels in an ImGui frame.
class OutputProxiesPanel : public OutputProxies {};

TEST_F(OutputProxiesPanel, TheSectionShowsOnlyProxyKindsAndRebuildsWhileNoMonitorProxyExists) {
    kvn_test::main_frame_scope frame;
    kvn_test::imgui_test_context imgui(1280, 2000);
    targets.monitor_list = {op_monitor("DP-1", {0, 0, 1920, 1080}, true), op_monitor("DP-2", {1920, 0, 1920, 1080})};
    kvn_test::fake_display_targets::window_record window;
    window.view.exists = true;
    window.view.rect = {0, 0, 960, 540};
    targets.window_list = {window};
    kvn_keystone2_monitors_section section(*keystone);
    // The first flag stands for monitor proxies, type 6, and the second for output windows, which
    // stay out of editor_types here.
    section.kinds_shown = {true, false};
    // Drawing is what triggers the rebuild: the list is empty until this frame. ImGui accepts
    // widgets only inside a frame, hence the callback.
    imgui.frame(0, 0, false, [&] { section.draw(); });
    EXPECT_EQ(keystone->editor_types, (std::set<std::int32_t>{6}));
    EXPECT_TRUE(keystone->output_types.count(6));
    EXPECT_EQ(proxies<kvn_keystone2element_proxy_monitor>().size(), 2u) << "no monitor proxy: rebuilt";
    imgui.frame(0, 0, false, [&] {
        // The base class gathers both kinds, so the two monitor panels and the output-window panel
        // are all drawn.
        for (auto* proxy : proxies<kvn_keystone2element_proxy_output_base>()) {
            // The panels of one kind use the same labels; the pointer as ID keeps ImGui from
            // mixing up their widgets.
            ImGui::PushID(proxy);
            // Sets the field alone, without set_display_mode(), so the panel is drawn in flash
            // mode and no counter is started.
            proxy->display_mode = kvn_keystone2element_proxy_output_base::mode_flash;
            proxy->draw_geometry_panel();
            ImGui::PopID();
        }
    });
    EXPECT_TRUE(targets.log.empty()) << "drawing changes no display";
}

}  // namespace

namespace {

// A proxy drawn in the mapping view's GL frame, read back.
class OutputProxiesDrawing : public OutputProxies {
protected:
    void SetUp() override {
        ASSERT_TRUE(window.ok()) << "no GL 3.2 compatibility context (is DISPLAY set?)";
        // The shadow lives outside the fixture while the GL window is made anew for each test, so
        // state noted in an earlier test must not carry over.
        gl_shadow() = kvn_gl_shadow{};
        // Set before the base SetUp and cleared after the base TearDown, so the editor has a main
        // window for its whole life. Clearing matters because the canvas goes away with the
        // fixture.
        kvn_shell::set_main_windows(window.canvas()->GetParent(), window.canvas());
        OutputProxies::SetUp();
    }
    void TearDown() override {
        OutputProxies::TearDown();
        kvn_shell::set_main_windows(nullptr, nullptr);
    }
    // The projection maps 0 to 1 on both axes onto the full viewport, the same units as the
    // pivots. The pixel read, (32, 32) of 64x64, therefore lies at about (0.5, 0.5).
    kvn_test::rgba centre_after(kvn_keystone2element& proxy) {
        set_viewport_int(0, 0, window.width(), window.height());
        matrix_mode_projection();
        load_identity_matrix();
        set_ortho(0.0f, 1.0f, 0.0f, 1.0f, -1.0f, 1.0f);
        matrix_mode_modelview();
        load_identity_matrix();
        gl_disable(GL_DEPTH_TEST);
        // Without blending a colour is written at full strength whatever its alpha, so the
        // thresholds in the test need not allow for transparency.
        gl_disable(GL_BLEND);
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        proxy.draw();
        glFinish();
        return window.read_pixel(window.width() / 2, window.height() / 2);
    }
    kvn_test::gl_window window{64, 64};
};

// Frame and monitor have the same rectangle, so the quad fills the unit square and must cover the
// centre pixel. The black clear colour makes an undrawn quad fail the check for blue.
TEST_F(OutputProxiesDrawing, TheQuadCoversTheDisplayInItsColourAndTheFlashColourWhileLit) {
    targets.frame = {0, 0, 1920, 1080};
    targets.monitor_list = {op_monitor("DP-1", {0, 0, 1920, 1080})};
    auto& proxy = only_monitor();
    const kvn_test::rgba plain = centre_after(proxy);
    EXPECT_FALSE(proxy.relayout_pending) << "laid out at the first drawing";
    EXPECT_GT(plain[2], 200) << "blue";
    EXPECT_LT(plain[0], 10);
    proxy.mode_colour = {1.0f, 0.0f, 0.0f, 1.0f};
    // Solid rather than flash, so the lit state cannot run out before the pixel is read.
    proxy.set_display_mode(kvn_keystone2element_proxy_output_base::mode_solid, proxy.mode_colour);
    const kvn_test::rgba lit = centre_after(proxy);
    EXPECT_GT(lit[0], 200) << "the mode colour while lit";
    EXPECT_LT(lit[2], 10);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

}  // namespace
