// The integer control drawn under Xvfb: its step buttons sit right of the
// label box in the control's drawing colour, step-up first, and pressing
// them through the mouse dispatch steps the number (twice for a double
// click).
#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

#include "foundation/gl/kvn_gl_matrix.h"
#include "widgetkinds/sliders/kvn_intcontrol.h"
#include "widgets/events/kvn_mouse_dispatch.h"
#include "widgets/kvn_screen_rects.h"
#include "widgets/kvn_widget_drawing_fixture.h"

namespace {

constexpr int intcontrol_canvas_width = 170;  // 10 pixels per layout unit
constexpr int intcontrol_canvas_height = 40;

class IntControlDrawing : public kvn_test::widget_drawing_test<intcontrol_canvas_width, intcontrol_canvas_height> {
protected:
    // The control one unit in from the lower left corner.
    static void draw(kvn_intcontrol& control) {
        prepare_frame();
        translate_matrix(1.0f, 1.0f, 0.0f);
        reset_screen_rects();
        control.draw();
    }

    static void click_at(int x, int y, std::initializer_list<int> kinds) {
        kvn_test::point_at(x, y);
        dispatch_mouse_event(-1, kvn_mouse_kind::hover);
        for (const int kind : kinds) dispatch_mouse_event(0, kind);
    }
};

TEST_F(IntControlDrawing, StepButtonsSitRightOfTheLabelBoxInTheControlsColour) {
    kvn_intcontrol control;
    draw(control);
    const std::vector<unsigned char> p = pixels();
    const auto blue_at = [&](int x, int y) { return at(p, x, y)[2]; };
    // Pixels 10..70 the label box, 70..80 step up, 80..90 step down, rows
    // 10..20; corners away from the labels (tolerance 0: plain fills).
    for (const int x : {11, 68, 71, 79, 81, 89}) EXPECT_EQ(blue_at(x, 11), 255) << "at " << x;
    for (const int x : {5, 95}) EXPECT_EQ(blue_at(x, 11), 0) << "nothing drawn at " << x;
    EXPECT_EQ(blue_at(50, 25), 0) << "nothing above the control";

    const auto under = [](int x) {
        const std::vector<kvn_wptr<kvn_widget>> found = find_topmost_widgets_at(x, 15);
        return found.empty() ? nullptr : found.front().target();
    };
    EXPECT_EQ(under(40), &control);
    ASSERT_NE(under(75), nullptr);
    ASSERT_NE(under(85), nullptr);
    EXPECT_NE(under(75), &control);
    EXPECT_NE(under(75), under(85));

    control.show_step_buttons = false;
    draw(control);
    EXPECT_EQ(at(pixels(), 75, 11)[2], 0) << "hidden step buttons are not drawn";
}

TEST_F(IntControlDrawing, ClickingTheStepButtonsStepsOnceAndADoubleClickTwice) {
    kvn_intcontrol control;
    control.set_range(0, 100, 5);
    control.set_value(50);
    draw(control);
    click_at(75, 15, {kvn_mouse_kind::press, kvn_mouse_kind::release});
    EXPECT_EQ(control.get_int_value(), 55);
    click_at(85, 15, {kvn_mouse_kind::press, kvn_mouse_kind::release});
    EXPECT_EQ(control.get_int_value(), 50);
    // The toolkit's double click: press, release, double click.
    click_at(75, 15, {kvn_mouse_kind::press, kvn_mouse_kind::release, kvn_mouse_kind::double_click});
    EXPECT_EQ(control.get_int_value(), 60);
    EXPECT_EQ(control.get_text(), " 60");
}

}  // namespace
