// The colour matrix control drawn in the OpenGL widget tree under Xvfb and
// read back: the page combo on the left, and right of it the chosen curve
// (its yellow line) or the damp time field (no curve).
#include <gtest/gtest.h>

#include <memory>

#include "foundation/gl/kvn_gl_matrix.h"
#include "widgetkinds/kvn_colormatrix_control.h"
#include "widgets/kvn_widget_drawing_fixture.h"

namespace kvn_test {
namespace {

// 17 layout units across: 40 pixels a unit.
constexpr int matrix_canvas_width = 680;
constexpr int matrix_canvas_height = 400;

class ColorMatrixDrawing : public widget_drawing_test<matrix_canvas_width, matrix_canvas_height> {
protected:
    void TearDown() override {
        control.reset();
        widget_drawing_test::TearDown();
    }
    // The control 16 x 8 units with its top row at 8.5 units up.
    void draw_page(std::int32_t page) {
        control = std::make_unique<kvn_colormatrix_control>();
        control->set_x2(16.0f);
        control->set_y2(8.0f);
        control->page_combo().set_selection(page);
        for (int frame = 0; frame < 2; ++frame) {
            begin_layout_frame(matrix_canvas_width, matrix_canvas_height, 0.0f, 0.0f, 0.0f, 1.0f);
            reset_screen_rects();
            translate_matrix(0.5f, 7.5f, 0.0f);
            control->draw();
        }
        drawn = pixels();
    }
    // Yellow pixels (the curve inside its pivots' span, smoothed over the
    // grey box: about 182, 182, 59) in columns x0..x1.
    int yellow_pixels(int x0, int x1) const {
        int count = 0;
        for (int x = x0; x < x1; ++x)
            for (int y = 0; y < matrix_canvas_height; ++y) {
                const rgba p = at(drawn, x, y);
                if (p[0] > 150 && p[1] > 150 && p[2] < 100) ++count;
            }
        return count;
    }

    std::unique_ptr<kvn_colormatrix_control> control;
    std::vector<unsigned char> drawn;
};

TEST_F(ColorMatrixDrawing, the_chosen_page_is_drawn_right_of_the_combo) {
    // The right half starts at 0.5 + 7.95 + 0.1 units.
    constexpr int right_half = static_cast<int>((0.5 + 7.95 + 0.1) * 40.0) + 2;
    for (std::int32_t page : {kvn_colormatrix_control::page_damp_up, kvn_colormatrix_control::page_damp_down}) {
        SCOPED_TRACE(page);
        draw_page(page);
        EXPECT_EQ(yellow_pixels(right_half, matrix_canvas_width), 0);
    }
    for (std::int32_t page : {kvn_colormatrix_control::page_brightness, kvn_colormatrix_control::page_blue}) {
        SCOPED_TRACE(page);
        draw_page(page);
        // The flat curve across the curve box: a line at least 150 pixels long.
        EXPECT_GT(yellow_pixels(right_half, matrix_canvas_width), 150);
        EXPECT_EQ(yellow_pixels(0, right_half - 4), 0);
    }
    // The control's own box, from 7.5 units up, in its grey (0.45 of 255 =
    // 115, 3 LSB) above the combo.
    const rgba box = at(drawn, 100, 370);
    EXPECT_TRUE(near_rgba(box, rgba{115, 115, 115, 255}, 3)) << int(box[0]) << " " << int(box[1]) << " " << int(box[2]);
}

}  // namespace
}  // namespace kvn_test
