// The slider drawn under Xvfb: the orange fill ends at value x width, the
// rest of the track is grey, the handle sits at the fill's end and focus
// brightens it all; the audio slider's meter is bright up to the level.
#include <gtest/gtest.h>

#include "support/kvn_test_gl.h"

#include <wx/glcanvas.h>

#include <array>
#include <cstdlib>
#include <memory>
#include <vector>

#include "foundation/gl/kvn_gl_shadow.h"
#include "foundation/system/kvn_shell_state.h"
#include "kvn_sliders_fixture.h"
#include "support/kvn_test_env.h"
#include "widgetkinds/sliders/kvn_audioslider.h"
#include "widgets/kvn_screen_rects.h"

namespace {

constexpr int slider_canvas_w = 340;  // 20 pixels a layout unit
constexpr int slider_canvas_h = 100;

class SliderDrawing : public kvn_test::registry_test {
protected:
    void SetUp() override {
        ASSERT_TRUE(kvn_test::require_gui()) << "needs a display (run under xvfb-run)";
        window = std::make_unique<kvn_test::gl_window>(slider_canvas_w, slider_canvas_h);
        ASSERT_TRUE(window->ok()) << "no GL 3.2 compatibility context";
        registry_test::SetUp();
        gl_shadow() = kvn_gl_shadow{};  // a new context: nothing of the last one holds
        kvn_shell::set_canvas_size(slider_canvas_w, slider_canvas_h);
        kvn_shell::set_main_windows(window->canvas()->GetParent(), window->canvas());
        reset_screen_rects();
    }
    void TearDown() override {
        if (!window || !window->ok()) return;
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
        reset_screen_rects();
        registry_test::TearDown();
        kvn_shell::set_main_windows(nullptr, nullptr);
        kvn_shell::set_canvas_size(0, 0);
        window.reset();
    }
    std::unique_ptr<kvn_test::gl_window> window;
};

// Channels of the blends within this of the computed colour.
constexpr int slider_blend_tolerance = 4;
// The meter's channels: full (255) in the bright pass, 0.4 of it (102) in
// the dim pass alone; the bands' gradients lower some rows a little.
constexpr int meter_bright_floor = 200;
constexpr int meter_dim_ceiling = 130;
constexpr int meter_dim_floor = 80;

bool is_orange(const unsigned char* p) { return p[0] > 240 && p[1] > 150 && p[1] < 170 && p[2] < 10; }
bool is_track_grey(const unsigned char* p) { return p[0] > 105 && p[0] < 125 && p[0] == p[1] && p[1] == p[2]; }

TEST_F(SliderDrawing, OrangeFillEndsAtValueTimesWidth) {
    for (const float v : {0.25f, 0.5f, 0.8f}) {
        SCOPED_TRACE(v);
        kvn_slider slider;
        slider.horizontal = true;
        slider.set_bbox(kvn_rect(0.0f, 0.0f, 17.0f, 1.0f));
        slider.setValue(v);
        kvn_test::begin_layout_frame(slider_canvas_w, slider_canvas_h, 0.0f, 0.0f, 1.0f, 1.0f);
        slider.draw();
        const std::vector<unsigned char> pixels = kvn_test::read_back_buffer(slider_canvas_w, slider_canvas_h);
        const auto at = [&](int x, int y) { return &pixels[(static_cast<std::size_t>(y) * slider_canvas_w + x) * 4]; };
        const int fill_end = static_cast<int>(v * slider_canvas_w);
        const int row = 10;
        EXPECT_TRUE(is_orange(at(2, row)));
        int last_not_grey = -1;
        for (int x = 0; x < slider_canvas_w; ++x) {
            if (!is_track_grey(at(x, row))) last_not_grey = x;
        }
        EXPECT_EQ(last_not_grey, fill_end - 1) << "the fill and its handle end at the value";
        EXPECT_TRUE(is_track_grey(at(fill_end + 2, row)));
        EXPECT_FLOAT_EQ(slider.get_screen_rect().width(), static_cast<float>(slider_canvas_w));
        const unsigned char* above = at(10, 30);
        EXPECT_EQ(above[2], 0) << "nothing above the 20-pixel track";
    }
}

TEST_F(SliderDrawing, HandleSitsAtTheFillsEndAndFocusBrightensTheSlider) {
    // 340 x 20 pixels at value 0.5: the handle is W / 20 = 17 pixels wide
    // and ends where the fill ends, white at 0.6 over the orange.
    struct look_case {
        bool focused;
        std::array<int, 3> track;
        std::array<int, 3> fill;
    };
    const std::array<look_case, 2> cases = {
        look_case{false, {115, 115, 115}, {255, 161, 0}},
        look_case{true, {126, 126, 126}, {255, 177, 0}},  // 1.1 x, the red clamped
    };
    for (const look_case& c : cases) {
        SCOPED_TRACE(c.focused ? "focused" : "not focused");
        kvn_slider slider;
        slider.horizontal = true;
        slider.set_bbox(kvn_rect(0.0f, 0.0f, 17.0f, 1.0f));
        slider.setValue(0.5f);
        if (c.focused) static_cast<kvn_slider::key_receiver&>(slider).grab();
        kvn_test::begin_layout_frame(slider_canvas_w, slider_canvas_h, 0.0f, 0.0f, 1.0f, 1.0f);
        slider.draw();
        static_cast<kvn_slider::key_receiver&>(slider).release();
        const std::vector<unsigned char> pixels = kvn_test::read_back_buffer(slider_canvas_w, slider_canvas_h);
        const auto rgb_at = [&](int x, int y) {
            const unsigned char* p = &pixels[(static_cast<std::size_t>(y) * slider_canvas_w + x) * 4];
            return std::array<int, 3>{p[0], p[1], p[2]};
        };
        const auto near = [](std::array<int, 3> seen, std::array<int, 3> wanted) {
            for (int i = 0; i < 3; ++i) {
                if (std::abs(seen[i] - wanted[i]) > slider_blend_tolerance) return false;
            }
            return true;
        };
        const int row = 10;
        EXPECT_TRUE(near(rgb_at(200, row), c.track)) << rgb_at(200, row)[0];
        EXPECT_TRUE(near(rgb_at(100, row), c.fill)) << rgb_at(100, row)[1];
        // The handle: 0.6 white over the fill.
        const std::array<int, 3> handle{255, (153 + c.fill[1] * 4 / 10), 153};
        EXPECT_TRUE(near(rgb_at(155, row), handle)) << rgb_at(155, row)[1];
        EXPECT_TRUE(near(rgb_at(168, row), handle));
        EXPECT_TRUE(near(rgb_at(150, row), c.fill)) << "the handle is 17 pixels wide";
    }
}

TEST_F(SliderDrawing, AudioMeterShowsTheLevelBrightFromTheBottom) {
    kvn_audioslider slider;
    slider.set_bbox(kvn_rect(0.0f, 0.0f, 1.0f, 4.0f));  // 20 x 80 pixels
    slider.setValue(0.0f);
    // Rows sampled up the meter (pixels from the bottom) and the channel
    // that shows there: green low, yellow around the middle, red high.
    struct sample {
        int y;
        int channel;
    };
    const std::array<sample, 4> samples = {sample{3, 1}, sample{36, 1}, sample{44, 0}, sample{76, 0}};
    for (const double level : {0.0, 0.5, 1.0}) {
        SCOPED_TRACE(level);
        slider.level = level;
        kvn_test::begin_layout_frame(slider_canvas_w, slider_canvas_h, 0.0f, 0.0f, 1.0f, 1.0f);
        slider.draw();
        const std::vector<unsigned char> pixels = kvn_test::read_back_buffer(slider_canvas_w, slider_canvas_h);
        const auto at = [&](int x, int y) { return &pixels[(static_cast<std::size_t>(y) * slider_canvas_w + x) * 4]; };
        for (const sample& s : samples) {
            const int seen = at(15, s.y)[s.channel];
            const bool lit = s.y < level * 80.0;
            SCOPED_TRACE(s.y);
            if (lit) {
                EXPECT_GT(seen, meter_bright_floor) << "the bright pass up to the level";
            } else {
                EXPECT_LT(seen, meter_dim_ceiling) << "only the dim pass above the level";
                EXPECT_GT(seen, meter_dim_floor) << "the dim pass is always there";
            }
        }
    }
}

}  // namespace
