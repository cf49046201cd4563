// Buttons drawn under Xvfb: the frame fills the bounding box in the current
// colour (darker while pressed), the text button's label lands inside the
// frame in white (grey when disabled) and nothing is drawn outside it.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <vector>

#include "foundation/gl/kvn_gl_matrix.h"
#include "foundation/gl/kvn_gl_shadow.h"
#include "foundation/gl/kvn_gl_state.h"
#include "kvn_dispatch_test_support.h"
#include "kvn_widget_drawing_fixture.h"
#include "kvn_widget_test_support.h"
#include "support/kvn_test_env.h"
#include "support/kvn_test_gl.h"
#include "widgets/kvn_screen_rects.h"
#include "widgets/kvn_textbutton.h"

namespace fs = std::filesystem;

namespace {

constexpr int width = 170;  // 10 pixels per layout unit
constexpr int height = 80;  // 8 layout units

struct pixel_box {
    int count = 0;
    int min_x = width, min_y = height, max_x = -1, max_y = -1;
    int max_red = 0;
};

class ButtonDrawing : public kvn_test::widget_drawing_test<width, height> {
protected:
    // Label ink: pixels with red (the frame has none).
    static pixel_box ink(const std::vector<unsigned char>& p) {
        pixel_box box;
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                const int red = at(p, x, y)[0];
                if (red < 40) continue;
                ++box.count;
                box.min_x = std::min(box.min_x, x);
                box.max_x = std::max(box.max_x, x);
                box.min_y = std::min(box.min_y, y);
                box.max_y = std::max(box.max_y, y);
                box.max_red = std::max(box.max_red, red);
            }
        }
        return box;
    }
};

TEST_F(ButtonDrawing, ATextButtonDrawsItsFrameAndItsLabelInsideIt) {
    kvn_textbutton button;
    button.set_bbox(kvn_rect(1, 1, 12, 5));  // pixels 10..120 x 10..50
    button.set_text(wxS("HH"));
    prepare_frame();
    button.draw();
    const auto p = pixels();

    EXPECT_TRUE(button.get_screen_rect().equals(kvn_rect(10, 10, 120, 50)));
    ASSERT_EQ(screen_rects().size(), 1u);
    // The frame: blue where the label is not (tolerance 0: a plain fill).
    for (const auto& [x, y] : {std::pair{100, 20}, std::pair{11, 11}, std::pair{119, 49}}) {
        SCOPED_TRACE(testing::Message() << x << "," << y);
        EXPECT_EQ(at(p, x, y)[0], 0);
        EXPECT_EQ(at(p, x, y)[2], 255);
    }
    for (const auto& [x, y] : {std::pair{5, 5}, std::pair{130, 30}, std::pair{60, 60}}) {
        EXPECT_EQ(at(p, x, y)[2], 0) << "nothing outside the frame at " << x << "," << y;
    }
    // The label: white ink inside the frame, starting 5 + 2 pixels in.
    const pixel_box label = ink(p);
    ASSERT_GT(label.count, 40);
    EXPECT_GE(label.max_red, 250) << "white label (tolerance 5)";
    EXPECT_GE(label.min_x, 17);
    EXPECT_LE(label.min_x, 20);
    EXPECT_LE(label.max_x, 17 + 2 * button.get_font_size());
    EXPECT_GT(label.min_y, 10);
    EXPECT_LT(label.max_y, 50);
}

TEST_F(ButtonDrawing, APressedButtonIsDarkerAndItsLabelMovesAndADisabledLabelIsGrey) {
    kvn_textbutton button;
    button.set_bbox(kvn_rect(1, 1, 12, 5));
    button.set_text(wxS("HH"));
    prepare_frame();
    button.draw();
    const pixel_box released = ink(pixels());

    button.handle_mouseevent(t_widget_mouse_event{50, 30, 0, 0});  // press
    ASSERT_TRUE(button.is_pressed());
    prepare_frame();
    button.draw();
    const auto p = pixels();
    EXPECT_NEAR(at(p, 100, 20)[2], 217, 1) << "blue lowered by 0.15 (tolerance 1 LSB)";
    const pixel_box pressed = ink(p);
    EXPECT_EQ(pressed.min_x, released.min_x + 2);
    EXPECT_EQ(pressed.min_y, released.min_y + 2);

    button.set_enabled(false);
    prepare_frame();
    button.draw();
    EXPECT_NEAR(ink(pixels()).max_red, 89, 2) << "grey 0.35 (tolerance 2 LSB)";
}

}  // namespace
