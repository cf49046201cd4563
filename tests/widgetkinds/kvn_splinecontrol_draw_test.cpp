// The curve drawn in the OpenGL widget tree under Xvfb and read back: yellow
// inside the pivots' span and white outside, the position line only for a
// position in 0..1, and a curve too narrow for vertices.
#include <gtest/gtest.h>

#include <memory>

#include "foundation/gl/kvn_gl_matrix.h"
#include "widgetkinds/kvn_splinecontrol.h"
#include "widgets/kvn_widget_drawing_fixture.h"

namespace kvn_test {
namespace {

constexpr int spline_canvas = 340;  // 20 pixels a layout unit

class SplineDrawing : public widget_drawing_test<spline_canvas, spline_canvas> {
protected:
    void TearDown() override {
        curve.reset();
        widget_drawing_test::TearDown();
    }
    // The curve's box (0, 0, w, 5) drawn with its origin at (40, 40) pixels.
    void draw_curve(float w) {
        begin_layout_frame(spline_canvas, spline_canvas, 0.0f, 0.0f, 0.0f, 1.0f);
        reset_screen_rects();
        curve->set_bbox(kvn_rect(0.0f, 0.0f, w, 5.0f));
        translate_matrix(2.0f, 2.0f, 0.0f);
        curve->draw();
        drawn = pixels();
    }
    // Whether a pixel within two of (x, y) is yellow or white.
    bool near_colour(int x, int y, bool yellow) const {
        for (int dx = -2; dx <= 2; ++dx) {
            for (int dy = -2; dy <= 2; ++dy) {
                const rgba p = at(drawn, x + dx, y + dy);
                // Smoothed lines spread over two rows or columns.
                const bool bright = p[0] > 90 && p[1] > 90;
                if (bright && (yellow ? p[2] < 40 : p[2] > 90)) return true;
            }
        }
        return false;
    }
    // The pixel of curve point (x, y) for a box of 200 x 100 pixels at
    // (40, 40), 5 pixels inset, under the new curve's zoom of 0.8 about the
    // box's centre (140, 90).
    static int px(double x) { return static_cast<int>(140.0 + 0.8 * (45.0 + 190.0 * x - 140.0)); }
    static int py(double y) { return static_cast<int>(90.0 + 0.8 * (45.0 + 90.0 * y - 90.0)); }

    std::unique_ptr<kvn_splinecontrol> curve;
    std::vector<unsigned char> drawn;
};

TEST_F(SplineDrawing, yellow_inside_the_span_white_outside_and_the_position_line) {
    curve = std::make_unique<kvn_splinecontrol>(kvn_splinecontrol::point_list{{0.2, 0.2}, {0.8, 0.8}});
    curve->set_curve_type(kvn_splinecontrol::linear);
    draw_curve(10.0f);
    EXPECT_EQ(curve->get_gl_vertices().size(), 5u * 90u);
    EXPECT_TRUE(near_colour(px(0.5), py(0.5), true));
    EXPECT_FALSE(near_colour(px(0.5), py(0.5), false));
    EXPECT_TRUE(near_colour(px(0.1), py(0.2), false));
    EXPECT_TRUE(near_colour(px(0.95), py(0.8), false));
    // Position -33: no line.
    EXPECT_FALSE(near_colour(px(0.3), py(0.8), true));
    curve->set_position(0.3f);
    draw_curve(10.0f);
    EXPECT_TRUE(near_colour(px(0.3), py(0.8), true));
    // A second press (kind 2) resets the zoom to the curve's 0.8.
    curve->get_zoom_control().zoom_x = 2.0;
    curve->handle_mouseevent(t_widget_mouse_event{140, 80, 2, 0});
    EXPECT_DOUBLE_EQ(curve->get_zoom_control().zoom_x, 0.8);
}

TEST_F(SplineDrawing, a_narrow_curve_draws_no_curve) {
    curve = std::make_unique<kvn_splinecontrol>(kvn_splinecontrol::point_list{{0.0, 0.5}, {1.0, 0.5}});
    curve->set_position(0.5f);
    draw_curve(1.4f);  // 28 pixels
    EXPECT_TRUE(curve->get_gl_vertices().empty());
    EXPECT_FALSE(near_colour(54, 85, true));
    EXPECT_FALSE(near_colour(54, 85, false));
}

TEST_F(SplineDrawing, moves_set_the_position_from_the_scrub_area) {
    curve = std::make_unique<kvn_splinecontrol>();
    draw_curve(10.0f);
    for (const auto& [x, wanted] : {std::pair{140, 0.5f}, std::pair{10, 0.0f}, std::pair{300, 1.0f}}) {
        curve->handle_mouseevent(t_widget_mouse_event{x, 80, -1, -1});
        EXPECT_NEAR(curve->get_position(), wanted, 0.01f) << x;
    }
}

}  // namespace
}  // namespace kvn_test
