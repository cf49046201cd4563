// The animation controller's OpenGL panel under Xvfb, read back: the grey
// panel with its button rows, slider, number field and curve while open,
// one row while closed; the triangle closes it through the mouse dispatch;
// "Set Selection" pressed with the pointer asks, from remote control not.
#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <memory>
#include <vector>

#include <wx/defs.h>

#include "foundation/files/kvn_fake_modal_dialogs.h"
#include "foundation/gl/kvn_gl_matrix.h"
#include "widgetkinds/animation/kvn_animateablebase.h"
#include "widgetkinds/animation/kvn_animationcontroller.h"
#include "widgets/events/kvn_mouse_dispatch.h"
#include "widgets/kvn_screen_rects.h"
#include "widgets/kvn_widget_drawing_fixture.h"

namespace kvn_test {
namespace {

// 60 pixels a layout unit; the panel drawn at half size, 30 pixels a unit.
constexpr int panel_canvas_width = 1020;
constexpr int panel_canvas_height = 300;
constexpr int panel_left_px = 30;
constexpr int panel_top_px = 270;
constexpr double panel_unit_px = 30.0;

class still_object : public kvn_animateablebase {
public:
    void store_state(std::int32_t /*n*/) override {}
    void clear_states() override {}
    void apply_position(float /*x*/) override {}
};

class ControllerPanel : public widget_drawing_test<panel_canvas_width, panel_canvas_height> {
protected:
    void TearDown() override {
        controller.reset();
        widget_drawing_test::TearDown();
    }
    // Two frames: the curve takes its height one frame late.
    void draw_panel() {
        for (int frame = 0; frame < 2; ++frame) {
            begin_layout_frame(panel_canvas_width, panel_canvas_height, 0.0f, 0.0f, 1.0f, 1.0f);
            reset_screen_rects();
            translate_matrix(0.5f, 4.5f, 0.0f);
            scale_matrix(0.5f, 0.5f, 1.0f);
            controller->draw();
        }
        drawn = pixels();
    }
    // The pixel of panel point (x, y), y negative downwards from the top.
    static int px(double x) { return panel_left_px + static_cast<int>(x * panel_unit_px); }
    static int py(double y) { return panel_top_px + static_cast<int>(y * panel_unit_px); }
    rgba panel_at(double x, double y) const { return at(drawn, px(x), py(y)); }
    static bool grey(const rgba& p, int level) {
        const auto l = static_cast<unsigned char>(level);
        return static_cast<bool>(near_rgba(p, rgba{l, l, l, 255}, 3));
    }
    // Label pixels (near white) in the panel rectangle x0..x1, y0..y1.
    int white_in(double x0, double y0, double x1, double y1) const {
        int count = 0;
        for (int x = px(std::min(x0, x1)); x < px(std::max(x0, x1)); ++x)
            for (int y = py(std::min(y0, y1)); y < py(std::max(y0, y1)); ++y) {
                const rgba p = at(drawn, x, y);
                if (p[0] > 200 && p[1] > 200 && p[2] > 200) ++count;
            }
        return count;
    }
    static void click_at(int x, int y, std::initializer_list<int> kinds) {
        point_at(x, y);
        dispatch_mouse_event(-1, kvn_mouse_kind::hover);
        for (const int kind : kinds) dispatch_mouse_event(0, kind);
    }

    fake_modal_dialogs dialogs;
    std::unique_ptr<kvn_animationcontroller> controller;
    std::vector<unsigned char> drawn;
};

constexpr int background_level = 64;  // 0.25
constexpr int parts_level = 115;      // 0.45
constexpr int outline_level = 38;     // 0.15

TEST_F(ControllerPanel, open_it_shows_the_rows_and_the_curve_closed_one_row) {
    controller = std::make_unique<kvn_animationcontroller>(&dialogs);
    controller->open_choice().setValue(1.0f);
    draw_panel();
    // Rows from the top, 0.2 in, 0.1 apart: title 0.2..1.2 down, the button
    // pairs, the slider and the number field, each 1 high; the panel 6.
    EXPECT_TRUE(grey(panel_at(5.0, -5.85), background_level)) << "the panel below the last row";
    EXPECT_TRUE(grey(panel_at(6.8, -1.8), parts_level)) << "\"Set Selection\" right of its label";
    EXPECT_TRUE(grey(panel_at(13.9, -1.8), parts_level)) << "\"Show\"";
    EXPECT_TRUE(grey(panel_at(6.8, -2.9), parts_level)) << "\"State 1\"";
    EXPECT_TRUE(grey(panel_at(13.9, -2.9), parts_level)) << "\"State 2\"";
    EXPECT_TRUE(grey(panel_at(13.9, -0.7), parts_level)) << "the title";
    // Labels: the title and each button's text.
    for (const double row : {-1.2, -2.3, -3.4}) {
        EXPECT_GT(white_in(0.3, row + 0.9, 5.0, row + 0.1), 10) << "left label of the row ending at " << row;
    }
    EXPECT_GT(white_in(7.4, -2.2, 11.0, -1.4), 10) << "\"Show\" label";
    EXPECT_TRUE(grey(panel_at(0.7, -0.3), parts_level)) << "the triangle's box";
    EXPECT_FALSE(grey(panel_at(0.7, -1.25), parts_level)) << "nothing in the gap under the first row";
    // The curve right of the title: 14.55 .. 28.8 across, 0.2 .. 5.6 down,
    // outlined; the default curve climbs through it.
    bool outlined = false;
    for (int dx = -1; dx <= 1; ++dx) outlined |= grey(at(drawn, px(14.55) + dx, py(-3.0)), outline_level);
    EXPECT_TRUE(outlined) << "the curve's outline at its left edge";
    int bright = 0;
    for (int x = px(15.0); x < px(28.5); ++x)
        for (int y = py(-5.5); y < py(-0.3); ++y) bright += at(drawn, x, y)[0] > 150 ? 1 : 0;
    EXPECT_GT(bright, 100) << "the curve's line";
    EXPECT_TRUE(grey(panel_at(28.9, -3.0), background_level)) << "the panel right of the curve";

    controller->open_choice().setValue(0.0f);
    draw_panel();
    EXPECT_TRUE(grey(panel_at(13.9, -0.7), parts_level)) << "the title stays";
    EXPECT_TRUE(grey(panel_at(5.0, -0.1), background_level)) << "a panel of one row";
    for (const double y : {-1.8, -2.9, -5.85}) {
        EXPECT_EQ(panel_at(6.8, y), (rgba{0, 0, 0, 255})) << "nothing drawn at " << y;
        EXPECT_EQ(panel_at(20.0, y), (rgba{0, 0, 0, 255})) << "no curve at " << y;
    }
}

TEST_F(ControllerPanel, the_triangle_closes_it_and_the_field_shows_the_position) {
    controller = std::make_unique<kvn_animationcontroller>(&dialogs);
    controller->open_choice().setValue(1.0f);
    draw_panel();
    const int field_labels_at_0 = white_in(0.3, -5.5, 7.0, -4.7);
    controller->setValue(0.5f);
    draw_panel();
    EXPECT_EQ(controller->position_field().shown_text(), wxString("0.5000"));
    EXPECT_NE(white_in(0.3, -5.5, 7.0, -4.7), field_labels_at_0) << "the number field shows the new position";
    // The slider follows the value: its left half now differs from its right.
    EXPECT_NE(panel_at(3.0, -4.0), panel_at(11.0, -4.0));

    click_at(px(0.7), py(-0.7), {kvn_mouse_kind::press, kvn_mouse_kind::release});
    EXPECT_FALSE(controller->is_open());
    draw_panel();
    EXPECT_EQ(panel_at(6.8, -1.8), (rgba{0, 0, 0, 255}));
}

TEST_F(ControllerPanel, set_selection_asks_when_the_pointer_presses_it_and_not_from_remote_control) {
    controller = std::make_unique<kvn_animationcontroller>(&dialogs);
    still_object member;
    controller->add_animateable(&member);
    controller->open_choice().setValue(1.0f);
    draw_panel();

    controller->set_selection_button().setValue(0.0f);  // as remote control presses it
    EXPECT_TRUE(dialogs.boxes().empty());

    dialogs.answer_box(wxID_NO);
    click_at(px(6.8), py(-1.8), {kvn_mouse_kind::press, kvn_mouse_kind::release});
    ASSERT_EQ(dialogs.boxes().size(), 1u);
    EXPECT_EQ(dialogs.boxes()[0].caption, wxString("Change animation set"));
    EXPECT_EQ(controller->animation_set().size(), 1u) << "No keeps the set";
}

}  // namespace
}  // namespace kvn_test
