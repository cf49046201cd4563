// The curve drawn in the OpenGL widget tree under Xvfb and read back: yellow
// inside the pivots' span and white outside, the position line only for a
// position in 0..1, a curve too narrow for vertices, handles kept inside
// the curve area at its edges, and the axis label strips and texts.
#include <gtest/gtest.h>

#include <memory>

#include "foundation/gl/kvn_gl_matrix.h"
#include "widgetkinds/animation/kvn_splinecontrol.h"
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
    // The curve's box (0, 0, w, h) drawn with its origin at (40, 40) pixels.
    void draw_curve(float w, float h = 5.0f) {
        begin_layout_frame(spline_canvas, spline_canvas, 0.0f, 0.0f, 0.0f, 1.0f);
        reset_screen_rects();
        curve->set_bbox(kvn_rect(0.0f, 0.0f, w, h));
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
    // Whether the pixel is a handle's grey (an unselected pivot).
    bool handle_grey(int x, int y) const {
        const rgba p = at(drawn, x, y);
        return static_cast<bool>(near_rgba(p, rgba{191, 191, 191, 255}, 12));
    }
    // How many pixels of the rectangle (x0, y0) .. (x1, y1), ends excluded,
    // are white: only label texts are, on a curve inside its span.
    int white_pixels(int x0, int y0, int x1, int y1) const {
        int count = 0;
        for (int x = x0; x < x1; ++x)
            for (int y = y0; y < y1; ++y) {
                const rgba p = at(drawn, x, y);
                if (p[0] > 200 && p[1] > 200 && p[2] > 200) ++count;
            }
        return count;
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

// A pivot at x = 0 (or y = 0) draws its 7-pixel handle from the curve
// area's edge inwards, one at 1 up to the far edge.
TEST_F(SplineDrawing, handles_at_the_edges_stay_inside_the_curve_area) {
    curve = std::make_unique<kvn_splinecontrol>(kvn_splinecontrol::point_list{{0.0, 0.0}, {1.0, 1.0}});
    curve->set_curve_type(kvn_splinecontrol::linear);
    draw_curve(10.0f);
    const int left = px(0.0), right = px(1.0), bottom = py(0.0), top = py(1.0);
    // Lower left handle: columns left .. left + 6, rows bottom .. bottom + 6.
    EXPECT_TRUE(handle_grey(left + 1, bottom + 3));
    EXPECT_TRUE(handle_grey(left + 5, bottom + 1));
    EXPECT_TRUE(handle_grey(left + 3, bottom + 5));
    EXPECT_FALSE(handle_grey(left - 2, bottom + 3)) << "nothing left of the area";
    EXPECT_FALSE(handle_grey(left + 3, bottom - 2)) << "nothing below the area";
    EXPECT_FALSE(handle_grey(left + 9, bottom + 3));
    // Upper right handle: columns right - 7 .. right - 1.
    EXPECT_TRUE(handle_grey(right - 2, top - 4));
    EXPECT_TRUE(handle_grey(right - 6, top - 2));
    EXPECT_TRUE(handle_grey(right - 4, top - 6));
    EXPECT_FALSE(handle_grey(right + 1, top - 4)) << "nothing right of the area";
    EXPECT_FALSE(handle_grey(right - 4, top + 1)) << "nothing above the area";
    EXPECT_FALSE(handle_grey(right - 10, top - 4));
}

// With both label flags the box of 300 x 200 pixels at (40, 40) keeps a
// strip 24 pixels wide at its left (value labels: minimum at the bottom,
// maximum at the top, the middle at one selected pivot's share of the range)
// and one 24 pixels high along its bottom (time labels: minimum, middle and
// maximum each 96 pixels further right).
TEST_F(SplineDrawing, label_strips_hold_the_range_ends_and_one_selected_pivot) {
    curve = std::make_unique<kvn_splinecontrol>(kvn_splinecontrol::point_list{{0.0, 0.5}, {1.0, 0.5}});
    curve->set_curve_type(kvn_splinecontrol::linear);
    curve->set_x_range({0.0, 10000.0});
    curve->set_y_range({0.0, 100.0});
    curve->set_axis_labels(true, true);
    const auto value_min = [&] { return white_pixels(40, 72, 100, 100); };
    const auto value_middle = [&] { return white_pixels(40, 141, 100, 169); };
    const auto value_max = [&] { return white_pixels(40, 210, 100, 238); };
    const auto time_min = [&] { return white_pixels(64, 40, 150, 64); };
    const auto time_middle = [&] { return white_pixels(162, 40, 248, 64); };
    const auto time_max = [&] { return white_pixels(258, 40, 338, 64); };

    draw_curve(15.0f, 10.0f);
    EXPECT_EQ(curve->label_texts()[2], wxString(" 100"));
    EXPECT_GT(value_min(), 10);
    EXPECT_GT(value_max(), 10);
    EXPECT_GT(time_min(), 10);
    EXPECT_GT(time_max(), 10);
    EXPECT_EQ(value_middle(), 0) << "no middle labels without a selected pivot";
    EXPECT_EQ(time_middle(), 0);
    const rgba strip = at(drawn, 44, 190);
    EXPECT_TRUE(strip[0] > 60 && strip[0] < 160 && strip[0] == strip[1] && strip[1] == strip[2]) << int(strip[0]);

    // One selected pivot at y 0.5: the value middle halfway up.
    kvn_pivot::set_selected(curve->get_pivots().at(1).target(), true);
    curve->update_middle_labels();
    draw_curve(15.0f, 10.0f);
    EXPECT_GT(value_middle(), 10);
    EXPECT_GT(time_middle(), 10);
    EXPECT_EQ(curve->label_texts()[1], wxString(" 50.0"));

    // Equal range ends: the middle at the lowest place, the maximum still
    // where it was.
    curve->set_y_range({100.0, 100.0});
    curve->update_middle_labels();
    draw_curve(15.0f, 10.0f);
    EXPECT_EQ(value_middle(), 0);
    EXPECT_GT(value_max(), 10);
    kvn_pivot::clear_selection();

    // No labels: the curve area is the whole box and nothing is white.
    curve->set_axis_labels(false, false);
    draw_curve(15.0f, 10.0f);
    EXPECT_EQ(white_pixels(40, 40, 340, 240), 0);
    EXPECT_EQ(at(drawn, 44, 190)[0], 0) << "no strip";
}

}  // namespace
}  // namespace kvn_test
