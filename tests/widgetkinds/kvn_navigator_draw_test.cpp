// The draggeable area and the navigator drawn under Xvfb and read back: the
// grey rubber band only while the area is held and no edge is dragged; the
// navigator's background, its marked part, the rubber band only while a new
// rectangle is drawn, and its row of six buttons along the upper edge,
// ending at the right edge.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "foundation/desktop/kvn_layout_units.h"
#include "foundation/gl/kvn_gl_matrix.h"
#include "kvn_navigator_fixture.h"
#include "support/kvn_scoped_install.h"
#include "widgets/kvn_widget_drawing_fixture.h"
#include "widgets/undo/kvn_undo_history.h"

namespace {

using kvn_test::mouse;

constexpr int canvas_width = 340;  // 20 pixels a layout unit
constexpr int canvas_height = 200;

using rgb = std::array<int, 3>;
// Colours over what lies beneath, with alpha blending, as 8-bit values.
constexpr rgb area_blue{0, 0, 255};              // the fixture's drawing colour
constexpr rgb band_over_blue{23, 23, 201};       // 0.3 grey at 0.3 over blue
constexpr rgb band_outline{191, 191, 191};       // 0.75 grey, opaque
constexpr rgb navigator_background{64, 64, 64};  // 0.25 grey
constexpr rgb marked_fill{45, 45, 68};           // 0.3 blue at 0.3 over the background
// 0.8 blue at 0.8, over the fill or, on the outer side of the edge, over
// the background.
constexpr rgb marked_outline{9, 9, 177};
constexpr rgb marked_outline_outside{13, 13, 176};
constexpr rgb band_over_background{68, 68, 68};  // 0.3 grey at 0.3 over the background
constexpr rgb button_tint{89, 89, 89};           // 0.45 grey at 0.5 over the background
constexpr rgb arrow_grey{13, 13, 13};            // the arrow symbols
constexpr rgb nothing{0, 0, 0};                  // the cleared canvas
// Blending and rounding in the software renderer.
constexpr int colour_tolerance = 3;

class NavigatorDrawing : public kvn_test::widget_drawing_test<canvas_width, canvas_height> {
protected:
    void TearDown() override {
        area.reset();
        navigator.reset();
        widget_drawing_test::TearDown();
    }

    // The drawn widgets record into a history of their own.
    kvn_undo_history history;
    kvn_scoped_install<kvn_undo_history> history_installed{history};

    // The area's box (0, 0, 10, 5) one unit in: pixels 20..220 x 20..120.
    kvn_test::placed_area& make_area() {
        area = std::make_unique<kvn_test::placed_area>();
        area->set_bbox(kvn_rect(0.0f, 0.0f, 10.0f, 5.0f));
        return *area;
    }
    // The navigator's unit square scaled by 8, one unit in: 20..180 both ways.
    kvn_test::open_navigator& make_navigator() {
        navigator = std::make_unique<kvn_test::open_navigator>();
        return *navigator;
    }
    static std::vector<unsigned char> draw(kvn_widget& widget, float scale) {
        prepare_frame();
        translate_matrix(1.0f, 1.0f, 0.0f);
        scale_matrix(scale, scale, 1.0f);
        reset_screen_rects();
        widget.draw();
        return pixels();
    }
    static void expect_colour(const std::vector<unsigned char>& p, int x, int y, const rgb& wanted,
                              const std::string& what) {
        const kvn_test::rgba got = at(p, x, y);
        for (int c = 0; c < 3; ++c) {
            EXPECT_NEAR(got[c], wanted[c], colour_tolerance) << what << " at (" << x << ", " << y << "), channel " << c;
        }
    }
    // An outline along a pixel boundary lands on either pixel beside it,
    // blended over what lies there.
    static bool outline_beside(const std::vector<unsigned char>& p, int x, int y, const rgb& wanted,
                               const rgb& wanted_outside) {
        for (const int column : {x - 1, x}) {
            const kvn_test::rgba got = at(p, column, y);
            for (const rgb& colour : {wanted, wanted_outside}) {
                bool same = true;
                for (int c = 0; c < 3; ++c) same = same && std::abs(got[c] - colour[c]) <= colour_tolerance;
                if (same) return true;
            }
        }
        return false;
    }

    std::unique_ptr<kvn_test::placed_area> area;
    std::unique_ptr<kvn_test::open_navigator> navigator;
};

TEST_F(NavigatorDrawing, AreaShowsTheBandOnlyWhileHeldAndNotWhileAnEdgeIsDragged) {
    kvn_draggeablearea& a = make_area();
    std::vector<unsigned char> p = draw(a, 1.0f);
    expect_colour(p, 110, 70, area_blue, "area, not held");
    EXPECT_NEAR(a.get_screen_rect().width(), 200.0f, 0.5f);

    a.handle_mouseevent(mouse(kvn_mouse_kind::press, 60, 40));
    a.handle_mouseevent(mouse(kvn_mouse_kind::drag, 160, 100));
    p = draw(a, 1.0f);
    expect_colour(p, 110, 70, band_over_blue, "band fill");
    expect_colour(p, 40, 70, area_blue, "left of the band");
    expect_colour(p, 110, 110, area_blue, "above the band");
    EXPECT_TRUE(outline_beside(p, 60, 70, band_outline, band_outline)) << "left edge of the band";
    EXPECT_TRUE(outline_beside(p, 160, 70, band_outline, band_outline)) << "right edge of the band";

    a.set_flag_bit(4);  // the left edge is grabbed for resizing
    ASSERT_TRUE(a.is_edge_dragging());
    p = draw(a, 1.0f);
    expect_colour(p, 110, 70, area_blue, "held while resizing");
    a.clear_flag_bit(4);

    a.handle_mouseevent(mouse(kvn_mouse_kind::release, 160, 100));
    p = draw(a, 1.0f);
    expect_colour(p, 110, 70, area_blue, "released");
    EXPECT_FALSE(outline_beside(p, 60, 70, band_outline, band_outline));
}

TEST_F(NavigatorDrawing, MarkedPartAndTheBandWhileARectangleIsDrawn) {
    kvn_navigator& n = make_navigator();
    std::vector<unsigned char> p = draw(n, 8.0f);
    EXPECT_NEAR(n.get_screen_rect().width(), 160.0f, 0.5f);
    expect_colour(p, 100, 100, navigator_background, "whole area: nothing marked");
    expect_colour(p, 10, 100, nothing, "left of the navigator");

    n.set_view(kvn_rect(0.25f, 0.25f, 0.75f, 0.75f));
    n.update();
    p = draw(n, 8.0f);  // marked 60..140 both ways
    expect_colour(p, 100, 100, marked_fill, "marked part");
    expect_colour(p, 50, 100, navigator_background, "left of the marked part");
    expect_colour(p, 100, 150, navigator_background, "above the marked part");
    EXPECT_TRUE(outline_beside(p, 60, 100, marked_outline, marked_outline_outside)) << "left edge of the marked part";
    EXPECT_TRUE(outline_beside(p, 140, 100, marked_outline, marked_outline_outside)) << "right edge of the marked part";

    // A new rectangle drawn from outside the marked part shows the band.
    n.handle_mouseevent(mouse(kvn_mouse_kind::press, 30, 30));
    n.handle_mouseevent(mouse(kvn_mouse_kind::drag, 50, 160));
    p = draw(n, 8.0f);
    expect_colour(p, 40, 100, band_over_background, "band");
    n.handle_mouseevent(mouse(kvn_mouse_kind::release, 50, 160));
    p = draw(n, 8.0f);  // the rectangle became the view: marked 30..50 x 30..160
    expect_colour(p, 40, 100, marked_fill, "the new view");
    expect_colour(p, 100, 100, navigator_background, "the old view");
}

TEST_F(NavigatorDrawing, DraggingTheMarkedPartShowsNoBand) {
    kvn_test::open_navigator& n = make_navigator();
    draw(n, 8.0f);
    n.set_view(kvn_rect(0.25f, 0.25f, 0.75f, 0.75f));
    n.update();  // marked 60..140 on the screen of the last draw
    n.handle_mouseevent(mouse(kvn_mouse_kind::press, 100, 100));
    ASSERT_TRUE(n.is_dragging_view());
    n.handle_mouseevent(mouse(kvn_mouse_kind::drag, 116, 116));
    const std::vector<unsigned char> p = draw(n, 8.0f);  // marked 76..156
    expect_colour(p, 108, 108, marked_fill, "under the pointer's way: no band");
    expect_colour(p, 150, 150, marked_fill, "moved marked part");
    expect_colour(p, 68, 100, navigator_background, "left where it was");
}

TEST_F(NavigatorDrawing, SixButtonsFormARowAlongTheUpperEdgeEndingAtTheRightEdge) {
    kvn_navigator& n = make_navigator();
    const std::vector<unsigned char> p = draw(n, 8.0f);  // navigator 20..180
    const double m = std::trunc(get_dpi_scale() * 10.0f);
    ASSERT_GE(m, 6.0) << "buttons too small to probe";
    const double row_left = 180.0 - 6.0 * m;
    const double row_bottom = 180.0 - m;
    // (a, b) of the i-th button's square as a pixel.
    const auto probe = [&](int i, double a, double b) {
        return std::pair<int, int>{static_cast<int>(row_left + m * (i + a)), static_cast<int>(row_bottom + m * b)};
    };
    for (int i = 0; i < 6; ++i) {
        const auto [x, y] = probe(i, 0.1, 0.1);
        expect_colour(p, x, y, button_tint, "lower left corner of button " + std::to_string(i));
    }
    // The arrows in order: left, right, up (base below), down (base above).
    const std::array<std::pair<double, double>, 4> symbol_points = {std::pair{0.65, 0.45}, std::pair{0.35, 0.45},
                                                                    std::pair{0.45, 0.35}, std::pair{0.45, 0.55}};
    const std::array<std::pair<double, double>, 4> empty_points = {std::pair{0.3, 0.25}, std::pair{0.7, 0.25},
                                                                   std::pair{0.25, 0.65}, std::pair{0.25, 0.25}};
    for (int i = 0; i < 4; ++i) {
        const auto [sx, sy] = probe(i, symbol_points[i].first, symbol_points[i].second);
        expect_colour(p, sx, sy, arrow_grey, "symbol of arrow " + std::to_string(i));
        const auto [ex, ey] = probe(i, empty_points[i].first, empty_points[i].second);
        expect_colour(p, ex, ey, button_tint, "beside the symbol of arrow " + std::to_string(i));
    }
    const auto [lx, ly] = probe(0, -0.5, 0.5);
    expect_colour(p, lx, ly, navigator_background, "left of the row");
    const auto [bx, by] = probe(0, 0.5, -0.5);
    expect_colour(p, bx, by, navigator_background, "below the row");
    expect_colour(p, 185, static_cast<int>(row_bottom + m * 0.5), nothing, "right of the navigator");
    expect_colour(p, static_cast<int>(row_left + m * 0.5), 183, nothing, "above the navigator");
}

}  // namespace
