// Pivots drawn under Xvfb: the handle square keeps its size in pixels,
// yellow when selected and grey when not, and a drag of it moves the pivot
// in the parent's units; the panel resizer fills nothing itself, lies left
// of its point and tells its panel about every drag move on the canvas.
#include <gtest/gtest.h>

#include <memory>

#include "foundation/desktop/kvn_layout_units.h"
#include "foundation/gl/kvn_gl_matrix.h"
#include "widgets/kvn_app_context.h"
#include "widgets/kvn_widget_drawing_fixture.h"
#include "widgets/pivots/kvn_panelresizerpivot.h"
#include "widgets/pivots/kvn_pivot.h"

namespace {

// The canvas is 17 by 6 units, so a pivot at (2, 2) has its origin at pixel (20, 20).
constexpr int pivot_canvas_width = 170;  // 10 pixels per layout unit
constexpr int pivot_canvas_height = 60;

class PivotDrawing : public kvn_test::widget_drawing_test<pivot_canvas_width, pivot_canvas_height> {
protected:
    void TearDown() override {
        // The selection belongs to the application context and not to the fixture, so it is
        // emptied here to keep one test's choice out of the next.
        kvn_app_context::current().pivot_selection().clear();
        widget_drawing_test::TearDown();
    }
    // Draws one frame from a clean start. The rectangles are reset before the drawing, because
    // drawing fills them in and the tests read them afterwards. The pixels stay available to
    // pixels() once this returns.
    static void frame_with(const std::function<void()>& draw) {
        prepare_frame();
        reset_screen_rects();
        draw();
    }
};

TEST_F(PivotDrawing, TheHandleIsTintedByTheSelectionAndDragsInParentUnits) {
    ASSERT_FLOAT_EQ(get_dpi_scale(), 1.0f) << "pixel sizes below assume no DPI scaling";
    kvn_pivot pivot(false);
    pivot.set_position_xy(2.0f, 2.0f);
    kvn_pivot::set_selected(&pivot, true);
    // The square starts at the pivot's own pixel (20, 20) and covers 20..40, so (30, 30) is its
    // middle and x = 42 is just outside.
    frame_with([&] { pivot.draw_handle(20.0, 20.0, false); });
    auto p = pixels();
    // Tolerance 2 of 255 for the software rasteriser.
    EXPECT_NEAR(at(p, 30, 30)[0], 255, 2);
    EXPECT_NEAR(at(p, 30, 30)[1], 255, 2);
    EXPECT_NEAR(at(p, 30, 30)[2], 0, 2);
    EXPECT_EQ(at(p, 42, 30)[2], 0) << "nothing beyond the 20 pixels";
    EXPECT_EQ(at(p, 42, 30)[0], 0);
    EXPECT_NEAR(pivot.get_screen_rect().width(), 20.0f, 0.5f);
    // A handle of 20 pixels over 10 pixels per unit gives a factor of 2. The drag below must not
    // be scaled by it.
    EXPECT_DOUBLE_EQ(pivot.get_pixel_factor().first, 2.0);

    // 10 pixels of drag are one layout unit, whatever the handle's size.
    pivot.handle_mouseevent(t_widget_mouse_event{30, 30, kvn_mouse_kind::press, 0});
    // The pointer moves by (10, -5) pixels, that is (1, -0.5) units, which takes the pivot from
    // (2, 2) to (3, 1.5).
    pivot.handle_mouseevent(t_widget_mouse_event{40, 25, kvn_mouse_kind::drag, 0});
    EXPECT_NEAR(pivot.get_x(), 3.0f, 1e-4);
    EXPECT_NEAR(pivot.get_y(), 1.5f, 1e-4);

    // After the drag the square covers 30..50 by 15..35, so the grey is sampled at its new middle,
    // (40, 25).
    kvn_pivot::clear_selection();
    frame_with([&] { pivot.draw_handle(20.0, 20.0, false); });
    p = pixels();
    EXPECT_NEAR(at(p, 40, 25)[0], 191, 2) << "grey when not selected";
    EXPECT_NEAR(at(p, 40, 25)[2], 191, 2);
}

TEST_F(PivotDrawing, DrawTransformedDrawsTheWidgetInThePivotsPlaceAndScale) {
    kvn_pivot pivot(true);
    pivot.set_position_xy(1.0f, 1.0f);
    pivot.set_scale(2.0f);
    // Position 1 puts the origin at pixel 10, and scale 2 makes one unit 20 pixels wide. (25, 25)
    // is therefore inside and (35, 25) outside.
    frame_with([&] { pivot.draw_transformed(true); });
    const auto p = pixels();
    EXPECT_NEAR(at(p, 25, 25)[2], 255, 2) << "the blue drawing colour fills 10..30";
    EXPECT_EQ(at(p, 35, 25)[2], 0);
    EXPECT_NEAR(pivot.get_screen_rect().width(), 20.0f, 0.5f);
    EXPECT_EQ(pivot.get_pixel_factor(), (kvn_pivot::point{1.0, 1.0}));
}

TEST_F(PivotDrawing, TheResizerLiesLeftOfItsPointAndFillsNothing) {
    kvn_panelresizerpivot resizer;
    EXPECT_DOUBLE_EQ(resizer.handle_width_px, 15.0 * get_dpi_scale());
    resizer.set_position_xy(4.0f, 2.0f);
    frame_with([&] {
        // The push and pop keep any change draw() makes to the matrix from outliving the frame.
        push_matrix();
        resizer.draw();
        pop_matrix();
    });
    const auto p = pixels();
    // The point is at 4 units, pixel 40, which is the right edge. The width of 15 pixels is taken
    // off to the left, giving 25.
    EXPECT_NEAR(resizer.get_screen_rect().x1, 25.0f, 0.5f);
    EXPECT_NEAR(resizer.get_screen_rect().x2, 40.0f, 0.5f);
    EXPECT_NEAR(resizer.get_screen_rect().y1, 20.0f, 0.5f);
    EXPECT_EQ(at(p, 32, 27)[2], 0) << "no fill without the skin's icon";
}

TEST_F(PivotDrawing, TheResizerTellsItsPanelAboutDragsOnTheCanvasOnly) {
    kvn_test::listening_owner panel;
    kvn_panelresizerpivot resizer;
    resizer.set_target(panel.self(), 3);
    resizer.set_position_xy(4.0f, 2.0f);
    frame_with([&] { resizer.draw(); });
    resizer.handle_mouseevent(t_widget_mouse_event{30, 25, kvn_mouse_kind::press, 0});
    // x is 175 on a canvas 170 wide. The move is dropped entirely: the resizer stays put and the
    // panel hears nothing.
    resizer.handle_mouseevent(t_widget_mouse_event{pivot_canvas_width + 5, 25, kvn_mouse_kind::drag, 0});
    EXPECT_FLOAT_EQ(resizer.get_x(), 4.0f);
    EXPECT_TRUE(panel.heard.size() == 1u && panel.heard[0].kind == 0.0f) << "only the press reached the panel";
    // Still measured from the press at 30: 100 pixels are 10 units, so x goes from 4 to 14. The
    // ignored move in between leaves no trace.
    resizer.handle_mouseevent(t_widget_mouse_event{130, 25, kvn_mouse_kind::drag, 0});
    EXPECT_NEAR(resizer.get_x(), 14.0f, 1e-4) << "unclamped";
    EXPECT_FALSE(kvn_pivot::is_selected(&resizer));
    ASSERT_FALSE(panel.heard.empty());
    EXPECT_EQ(panel.heard.back().kind, -1.0f);
    EXPECT_EQ(panel.heard.back().id, 3.0f);
    // Two moves are made so that a recorded step would show: undo would then bring x back to 1.
    resizer.move_to(1.0f, 1.0f);
    resizer.move_to(2.0f, 2.0f);
    resizer.undo();
    EXPECT_FLOAT_EQ(resizer.get_x(), 2.0f) << "a resizer keeps no undo steps";
}

}  // namespace
