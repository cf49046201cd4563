// Keystone grid pivots drawn under Xvfb: the grid pivot's handle grey, its
// UV handle green, both yellow when selected, 9 pixels square.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "foundation/desktop/kvn_layout_units.h"
#include "keystone/elements/kvn_keystone2pivot.h"
#include "keystone/elements/kvn_keystone2pivot_registry.h"
#include "keystone/kvn_keystone_pivot_fixture.h"
#include "widgets/kvn_app_context.h"
#include "widgets/kvn_widget_drawing_fixture.h"

namespace {

constexpr int keystone_draw_canvas_width = 170;  // 10 pixels per layout unit
constexpr int keystone_draw_canvas_height = 60;

class KeystonePivotDrawing
    : public kvn_test::widget_drawing_test<keystone_draw_canvas_width, keystone_draw_canvas_height> {
protected:
    // Both pivots are still selected when the test ends, and the selection belongs to the
    // application context, so it is cleared here before the base class tears the widgets down.
    void TearDown() override {
        pivots.empty();
        kvn_app_context::current().pivot_selection().clear();
        widget_drawing_test::TearDown();
    }
    // Replaces shown with the pixels of one fresh frame, so later checks see only what draw
    // painted in that call.
    template <class Draw>
    void frame_with(Draw draw) {
        prepare_frame();
        reset_screen_rects();
        draw();
        shown = pixels();
    }

    kvn_keystone2pivot_registry pivots;
    kvn_keystone_test::fake_pivot_owner element;
    std::vector<unsigned char> shown;
};

TEST_F(KeystonePivotDrawing, GreyPivotGreenUvHandleYellowWhenSelected) {
    ASSERT_FLOAT_EQ(get_dpi_scale(), 1.0f) << "pixel sizes below assume no DPI scaling";
    // The registry owns the pivot and create hands out a weak reference, so this reference holds
    // until pivots.empty().
    kvn_keystone2pivot& pivot = *pivots.create(&element, 1).get();
    pivot.set_position_xy(2.0f, 2.0f);
    pivot.get_uv_handle().set_position_xy(6.0f, 2.0f);
    frame_with([&] {
        pivot.draw();
        pivot.draw_uv_handle();
    });
    // Tolerance 2 of 255 for the software rasteriser; 0.45 is 115.
    const auto grey = at(shown, 24, 24);
    // At 10 pixels per unit the pivot at 2.0 starts at pixel 20; nine pixels reach 28, which puts
    // 24 in the middle and 31 outside.
    EXPECT_NEAR(grey[0], 115, 2);
    EXPECT_NEAR(grey[1], 115, 2);
    EXPECT_NEAR(grey[2], 115, 2);
    EXPECT_EQ(at(shown, 31, 24)[1], 0) << "nothing beyond the 9 pixels";
    const auto green = at(shown, 64, 24);
    EXPECT_NEAR(green[0], 0, 2);
    EXPECT_NEAR(green[1], 255, 2);
    EXPECT_NEAR(green[2], 0, 2);
    EXPECT_NEAR(pivot.get_uv_handle().get_screen_rect().width(), 9.0f, 0.5f);

    // Green and yellow differ only in red, so the red channel proves the change. Grey also has
    // blue, which must fall from 115 to 0 further down.
    kvn_selectablepivot<kvn_keystone2pivot_uv>::set_selected(&pivot.get_uv_handle(), true);
    frame_with([&] { pivot.draw_uv_handle(); });
    EXPECT_NEAR(at(shown, 64, 24)[0], 255, 2) << "a selected UV handle is yellow";
    EXPECT_NEAR(at(shown, 64, 24)[2], 0, 2);
    kvn_selectablepivot<kvn_keystone2pivot>::set_selected(&pivot, true);
    frame_with([&] { pivot.draw(); });
    EXPECT_NEAR(at(shown, 24, 24)[0], 255, 2) << "a selected grid pivot is yellow";
    EXPECT_NEAR(at(shown, 24, 24)[2], 0, 2);
}

}  // namespace
