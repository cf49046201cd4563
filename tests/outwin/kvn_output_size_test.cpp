/*
 * Checks how the output size and the render size follow from stored settings and the state of the
 * output window. A window that is shown and not minimised gives the output size; otherwise the
 * stored size does. The render size equals the output size unless the settings ask for their own,
 * and neither of its sides drops below 1. The later tests feed the same functions from a real
 * settings store and read the window state from a real frame.
 */
#include "outwin/kvn_output_size.h"

#include <gtest/gtest.h>

#include <wx/frame.h>

#include "foundation/config/kvn_config.h"
#include "support/kvn_scratch_config.h"
#include "support/kvn_test_env.h"

namespace {

// The leading true marks the window as existing; the table uses an empty state {} where there is
// no window.
kvn_output_window_state window(bool shown, bool minimised, wxSize client) { return {true, shown, minimised, client}; }

kvn_output_size_settings stored(int size_x, int size_y) {
    kvn_output_size_settings s;
    s.size_x = size_x;
    s.size_y = size_y;
    return s;
}

kvn_output_size_settings own_render_size(int x, int y) {
    kvn_output_size_settings s;
    s.use_different_rendersize = true;
    s.rendersize_x = x;
    s.rendersize_y = y;
    return s;
}

}  // namespace

TEST(OutputSize, WindowSizeAndRenderSize) {
    struct row {
        const char* what;
        kvn_output_size_settings settings;
        kvn_output_window_state window;
        wxSize output;
        wxSize render;
    };
    const kvn_output_size_settings defaults;
    // The lower limit of 1 applies to the render size alone: a 640 x 0 window keeps 640 x 0 as its
    // output size but renders at 640 x 1. A stored 0 x 1080 becomes 1 x 1080, while 2 x 2 passes
    // unchanged.
    const row rows[] = {
        {"no output window", defaults, {}, {480, 270}, {480, 270}},
        {"shown window", defaults, window(true, false, {800, 600}), {800, 600}, {800, 600}},
        {"minimised window", stored(1024, 576), window(true, true, {800, 600}), {1024, 576}, {1024, 576}},
        {"hidden window", stored(1024, 576), window(false, false, {800, 600}), {1024, 576}, {1024, 576}},
        {"own render size", own_render_size(1920, 1080), window(true, false, {800, 600}), {800, 600}, {1920, 1080}},
        {"stored render width 0", own_render_size(0, 1080), {}, {480, 270}, {1, 1080}},
        {"stored render width 1", own_render_size(1, 1080), {}, {480, 270}, {1, 1080}},
        {"stored render height 0", own_render_size(1920, 0), {}, {480, 270}, {1920, 1}},
        {"window of height 0", defaults, window(true, false, {640, 0}), {640, 0}, {640, 1}},
        {"width 2 stays", own_render_size(2, 2), {}, {480, 270}, {2, 2}},
    };
    for (const row& r : rows) {
        EXPECT_EQ(kvn_get_output_window_size(r.settings, r.window), r.output) << r.what;
        EXPECT_EQ(kvn_get_render_size(r.settings, r.window), r.render) << r.what;
    }
}

TEST(OutputSize, ReadsTheStoredSettings) {
    kvn_test::temp_home home;
    kvn_test::scratch_config config;
    const kvn_output_size_settings defaults = kvn_read_output_size_settings(*config);
    EXPECT_EQ(kvn_get_render_size(defaults, {}), wxSize(480, 270));

    config->set_int("/windows/out/", "sizeX", 1280);
    config->set_int("/windows/out/", "sizeY", 720);
    config->set_bool("/windows/out/", "use_different_rendersize", true);
    // The stored zeros come back as a 1 x 1 render size, and the output size still follows sizeX
    // and sizeY.
    config->set_int("/windows/out/", "rendersizeX", 0);
    config->set_int("/windows/out/", "rendersizeY", 0);
    const kvn_output_size_settings s = kvn_read_output_size_settings(*config);
    EXPECT_EQ(kvn_get_output_window_size(s, {}), wxSize(1280, 720));
    EXPECT_EQ(kvn_get_render_size(s, {}), wxSize(1, 1));
}

TEST(OutputSize, WindowStateOfAFrame) {
    // A null window is a valid argument and needs no GUI, so this comes before the display is
    // required.
    EXPECT_FALSE(kvn_output_window_state_of(nullptr).exists);
    ASSERT_TRUE(kvn_test::require_gui());
    wxFrame* frame = new wxFrame(nullptr, wxID_ANY, "out");
    frame->SetClientSize(320, 200);
    const kvn_output_window_state hidden = kvn_output_window_state_of(frame);
    EXPECT_TRUE(hidden.exists);
    EXPECT_FALSE(hidden.shown);
    EXPECT_FALSE(hidden.minimised);
    EXPECT_EQ(hidden.client_size, wxSize(320, 200));
    frame->Show();
    EXPECT_TRUE(kvn_output_window_state_of(frame).shown);
    // A frame is released through Destroy, which lets the toolkit delete it once its pending
    // events are done.
    frame->Destroy();
}
