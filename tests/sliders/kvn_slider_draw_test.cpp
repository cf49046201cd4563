// The slider drawn under Xvfb: the orange fill ends at value x width, the
// rest of the track is grey.
#include <gtest/gtest.h>

#include "support/kvn_test_gl.h"

#include <wx/glcanvas.h>

#include <memory>
#include <vector>

#include "foundation/gl/kvn_gl_shadow.h"
#include "foundation/system/kvn_shell_state.h"
#include "kvn_sliders_fixture.h"
#include "widgetkinds/kvn_audioslider.h"
#include "support/kvn_test_env.h"
#include "widgets/kvn_screen_rects.h"

namespace {

// Draws slider widgets into a real GL window, reads the back buffer and judges single pixels by
// colour. The fixture creates the window first, then resets the GL shadow and tells the shell
// about the canvas, because drawing relies on both. Each check begins a new layout frame, draws
// one widget and reads the pixels back, with row 0 at the bottom. Widths follow from 340 pixels
// over 17 layout units.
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
        // SetUp stops before the registry's part when there is no usable window, so there is
        // nothing to undo here either.
        if (!window || !window->ok()) return;
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
        reset_screen_rects();
        registry_test::TearDown();
        // The shell drops its window pointers before the window itself is destroyed.
        kvn_shell::set_main_windows(nullptr, nullptr);
        kvn_shell::set_canvas_size(0, 0);
        window.reset();
    }
    std::unique_ptr<kvn_test::gl_window> window;
};

bool is_orange(const unsigned char* p) { return p[0] > 240 && p[1] > 150 && p[1] < 170 && p[2] < 10; }
// Equal channels between 106 and 124: the orange fill fails on equality, a black background on the
// lower bound.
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
        // Gives 85, 170 and 272 pixels for the three values.
        const int fill_end = static_cast<int>(v * slider_canvas_w);
        const int row = 10;
        EXPECT_TRUE(is_orange(at(2, row)));
        // Scanning the whole row finds the last pixel of fill or handle, wherever it lies; for
        // 0.25 that must be 84.
        int last_not_grey = -1;
        for (int x = 0; x < slider_canvas_w; ++x) {
            if (!is_track_grey(at(x, row))) last_not_grey = x;
        }
        EXPECT_EQ(last_not_grey, fill_end - 1) << "the fill and its handle end at the value";
        EXPECT_TRUE(is_track_grey(at(fill_end + 2, row)));
        EXPECT_FLOAT_EQ(slider.get_screen_rect().width(), static_cast<float>(slider_canvas_w));
        // Row 30 lies inside the canvas but above rows 0 to 19 of the track, whose grey would give
        // a blue value over 105.
        const unsigned char* above = at(10, 30);
        EXPECT_EQ(above[2], 0) << "nothing above the 20-pixel track";
    }
}

TEST_F(SliderDrawing, AudioMeterShowsTheLevelBrightFromTheBottom) {
    kvn_audioslider slider;
    slider.set_bbox(kvn_rect(0.0f, 0.0f, 1.0f, 4.0f));  // 20 x 80 pixels
    // The value stays at zero, so only the level differs between the two passes.
    slider.setValue(0.0f);
    for (const double level : {0.0, 1.0}) {
        SCOPED_TRACE(level);
        slider.level = level;
        kvn_test::begin_layout_frame(slider_canvas_w, slider_canvas_h, 0.0f, 0.0f, 1.0f, 1.0f);
        slider.draw();
        const std::vector<unsigned char> pixels = kvn_test::read_back_buffer(slider_canvas_w, slider_canvas_h);
        const auto at = [&](int x, int y) { return &pixels[(static_cast<std::size_t>(y) * slider_canvas_w + x) * 4]; };
        // The dim pass gives about 0.4 x 255 = 102, which lies below 130 and above the 80 checked
        // last. At full level the channel has to pass 240.
        const int bright = level > 0.5 ? 240 : 130;  // dim pass alone: 0.4 of full
        EXPECT_EQ(at(15, 3)[1] > bright, level > 0.5) << "green at the bottom: " << int(at(15, 3)[1]);
        // The meter covers rows 0 to 79, so row 76 is just under its top edge and row 3 just above
        // its bottom.
        EXPECT_EQ(at(15, 76)[0] > bright, level > 0.5) << "red at the top: " << int(at(15, 76)[0]);
        EXPECT_GT(at(15, 3)[1], 80) << "the dim pass is always there";
    }
}

}  // namespace
