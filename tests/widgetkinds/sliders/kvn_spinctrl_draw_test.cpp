// The spin control drawn under Xvfb: a grey box without focus, dark red
// with focus and the selection highlight dark grey over it; the drawn box
// becomes its screen rectangle, by which presses place the caret.
#include <gtest/gtest.h>

#include "foundation/gl/kvn_gl_matrix.h"
#include "widgetkinds/sliders/kvn_spinctrl.h"
#include "widgets/events/kvn_mouse_dispatch.h"
#include "widgets/kvn_screen_rects.h"
#include "widgets/kvn_widget_drawing_fixture.h"

namespace {

constexpr int spin_canvas_width = 170;  // 10 pixels per layout unit
constexpr int spin_canvas_height = 40;

class SpinCtrlDrawing : public kvn_test::widget_drawing_test<spin_canvas_width, spin_canvas_height> {
protected:
    // The control (4 × 1 units) one unit in from the lower left corner:
    // pixels 10..50 across, 10..20 up.
    static void draw(kvn_spinctrl& control) {
        prepare_frame();
        translate_matrix(1.0f, 1.0f, 0.0f);
        reset_screen_rects();
        control.draw();
    }
};

TEST_F(SpinCtrlDrawing, BoxIsGreyWithoutFocusAndDarkRedWithIt) {
    kvn_spinctrl control;
    draw(control);
    std::vector<unsigned char> p = pixels();
    // Away from the text, at the right end of the box.
    EXPECT_NEAR(at(p, 48, 11)[0], 115, 2);
    EXPECT_NEAR(at(p, 48, 11)[1], 115, 2);
    EXPECT_EQ(at(p, 55, 11)[0], 0) << "nothing right of the box";
    EXPECT_NEAR(control.get_screen_rect().width(), 40.0f, 0.5f);

    control.set_focus(true);
    draw(control);
    p = pixels();
    EXPECT_NEAR(at(p, 48, 11)[0], 153, 2);
    EXPECT_EQ(at(p, 48, 11)[1], 0);

    // A press and a drag select from pixel 0 to pixel 30 of the box.
    control.handle_mouseevent(t_widget_mouse_event{10, 15, kvn_mouse_kind::press, 0});
    control.handle_mouseevent(t_widget_mouse_event{40, 15, kvn_mouse_kind::drag, 0});
    draw(control);
    p = pixels();
    EXPECT_NEAR(at(p, 38, 18)[0], 38, 2) << "highlight";
    EXPECT_NEAR(at(p, 48, 18)[0], 153, 2) << "box beyond the highlight";
    control.set_focus(false);
}

}  // namespace
