// The panel drawn under Xvfb and read back: the scrollbar strip along the
// inside of the right edge only while the panel is more than 100 pixels
// high, the skin's resizer icon in the lower right corner (gone with both
// locks), and a drag of the drawn icon that enlarges the panel.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <memory>
#include <optional>
#include <vector>

#include "foundation/desktop/kvn_layout_units.h"
#include "foundation/gl/kvn_gl_matrix.h"
#include "foundation/gldraw/kvn_texture_pool.h"
#include "support/kvn_scoped_install.h"
#include "widgetkinds/kvn_panel.h"
#include "widgetkinds/kvn_skinbuttons_fixture.h"
#include "widgets/kvn_widget_drawing_fixture.h"
#include "widgets/skin/kvn_skin_atlas.h"

namespace {

using kvn_test::near_rgb;
using rgb = std::array<int, 3>;

constexpr int panel_canvas = 340;  // 20 pixels a layout unit, both ways

// The panel's fill, the scrollbar's track (white at 0.8) over it and the
// thumb (black at 0.3) over the track.
constexpr float panel_grey_level = 0.25f;
const rgb panel_grey{64, 64, 64};
const rgb track_on_panel{217, 217, 217};
const rgb thumb_on_track{152, 152, 152};
constexpr int panel_blend_tolerance = 3;
// Faces of the default skin picture (resources/skin/make_default_skin.py),
// sampled clear of their frames and symbols; the picture is filtered.
const rgb resizer_face{200, 40, 200};
const rgb resizer_dot{100, 20, 100};
const rgb scroll_top_face{200, 200, 40};
constexpr int panel_face_tolerance = 12;

class PanelDrawing : public kvn_test::widget_drawing_test<panel_canvas, panel_canvas> {
protected:
    void SetUp() override {
        widget_drawing_test::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_FLOAT_EQ(get_dpi_scale(), 1.0f) << "pixel places below assume no DPI scaling";
        pool_registration.emplace(pool);
        atlas = std::make_unique<kvn_skin_atlas>();
        skin_installed.emplace(*atlas);
        ASSERT_TRUE(atlas->loaded) << "no skin picture in " << KVN_TEST_PROGRAM_FOLDER;
        panel = std::make_unique<kvn_panel>();
    }
    void TearDown() override {
        panel.reset();
        skin_installed.reset();
        atlas.reset();
        pool_registration.reset();
        widget_drawing_test::TearDown();
    }
    // The panel with its origin at (40, 40) pixels, filled in grey.
    void draw_panel() {
        kvn_test::begin_layout_frame(panel_canvas, panel_canvas, panel_grey_level, panel_grey_level, panel_grey_level,
                                     1.0f);
        reset_screen_rects();
        translate_matrix(2.0f, 2.0f, 0.0f);
        panel->draw();
        drawn = pixels();
    }
    rgb colour_at(double x, double y) const {
        const kvn_test::rgba p = at(drawn, static_cast<int>(std::floor(x)), static_cast<int>(std::floor(y)));
        return {p[0], p[1], p[2]};
    }

    kvn_test::plain_texture_pool pool;
    std::optional<kvn_texture_pool_registration> pool_registration;
    std::unique_ptr<kvn_skin_atlas> atlas;
    std::optional<kvn_scoped_install<kvn_skin_atlas>> skin_installed;
    std::unique_ptr<kvn_panel> panel;
    std::vector<unsigned char> drawn;
};

TEST_F(PanelDrawing, TheScrollbarRunsInsideTheRightEdgeAndTheResizerIconSitsInTheLowerRightCorner) {
    // From x = 40 or 100 pixels to (200, 240); a box that does not start at
    // 0 keeps the strip inside too.
    for (const float x1 : {0.0f, 3.0f}) {
        SCOPED_TRACE(::testing::Message() << "box from x = " << x1);
        panel->set_bbox(kvn_rect(x1, 0.0f, 8.0f, 10.0f));
        draw_panel();
        const kvn_rect strip = panel->get_scrollbar().get_screen_rect();
        EXPECT_NEAR(strip.x1, 183.0f, 0.5f);
        EXPECT_NEAR(strip.x2, 200.0f, 0.5f);
        EXPECT_NEAR(strip.y1, 40.0f, 0.5f);
        EXPECT_NEAR(strip.y2, 240.0f, 0.5f);
        const double column = 191.5;
        // At the top of its content the thumb (0.4) fills the track's upper
        // part: the track runs from 72 to 208 between the arrows.
        EXPECT_TRUE(near_rgb(colour_at(column, 120.0), track_on_panel, panel_blend_tolerance));
        EXPECT_TRUE(near_rgb(colour_at(column, 180.0), thumb_on_track, panel_blend_tolerance));
        EXPECT_TRUE(near_rgb(colour_at(178.0, 120.0), panel_grey, panel_blend_tolerance))
            << "the panel left of the strip";
        EXPECT_TRUE(near_rgb(colour_at(201.0, 120.0), {0, 0, 0}, 0)) << "nothing right of the panel";

        // The icon: 15 pixels square, left of x2 and above y1, over the strip.
        const kvn_rect handle = panel->get_resizer().get_screen_rect();
        EXPECT_NEAR(handle.x1, 185.0f, 0.5f);
        EXPECT_NEAR(handle.x2, 200.0f, 0.5f);
        EXPECT_NEAR(handle.y1, 40.0f, 0.5f);
        EXPECT_TRUE(near_rgb(colour_at(187.5, 47.5), resizer_face, panel_face_tolerance));
        EXPECT_TRUE(near_rgb(colour_at(197.5, 47.5), resizer_face, panel_face_tolerance));
        EXPECT_TRUE(near_rgb(colour_at(192.5, 47.5), resizer_dot, panel_face_tolerance));
        EXPECT_TRUE(near_rgb(colour_at(187.5, 62.0), scroll_top_face, panel_face_tolerance))
            << "the arrow above the icon";
    }
}

TEST_F(PanelDrawing, WithBothLocksNoIconIsDrawnWithOneItIs) {
    panel->set_bbox(kvn_rect(0.0f, 0.0f, 8.0f, 10.0f));
    const std::array<std::array<bool, 2>, 3> locks{{{true, true}, {true, false}, {false, true}}};
    for (const auto& [width, height] : locks) {
        SCOPED_TRACE(::testing::Message() << "width " << width << ", height " << height);
        panel->lock_width = width;
        panel->lock_height = height;
        draw_panel();
        const rgb wanted = width && height ? scroll_top_face : resizer_face;
        EXPECT_TRUE(near_rgb(colour_at(187.5, 47.5), wanted, panel_face_tolerance));
    }
}

struct threshold_case {
    float height;  // units of 20 pixels
    bool show;
    bool strip_drawn;
};

TEST_F(PanelDrawing, TheScrollbarNeedsMoreThanAHundredPixelsOfHeightAndTheFlag) {
    const std::vector<threshold_case> cases = {
        {5.0f, true, false}, {5.05f, true, true}, {10.0f, false, false}, {10.0f, true, true}};
    for (const threshold_case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.height * 20.0f << " pixels, flag " << c.show);
        panel->set_bbox(kvn_rect(0.0f, 0.0f, 8.0f, c.height));
        panel->show_scrollbar = c.show;
        draw_panel();
        // Above the icon, in the track (a bar of 150 pixels or less has no
        // arrows; a longer one has its lower arrow up to 72).
        const rgb wanted = c.strip_drawn ? track_on_panel : panel_grey;
        EXPECT_TRUE(near_rgb(colour_at(191.5, 75.0), wanted, panel_blend_tolerance));
    }
}

TEST_F(PanelDrawing, DraggingTheDrawnIconEnlargesThePanelAndTheIconFollows) {
    panel->set_bbox(kvn_rect(0.0f, 0.0f, 8.0f, 10.0f));
    draw_panel();
    const kvn_rect handle = panel->get_resizer().get_screen_rect();
    const int x = static_cast<int>(handle.x1 + 7.0f);
    const int y = static_cast<int>(handle.y1 + 7.0f);
    kvn_panelresizerpivot& resizer = panel->get_resizer();
    resizer.handle_mouseevent(t_widget_mouse_event{x, y, kvn_mouse_kind::press, 0});
    resizer.handle_mouseevent(t_widget_mouse_event{x + 40, y - 40, kvn_mouse_kind::drag, 0});  // 2 units each way
    resizer.handle_mouseevent(t_widget_mouse_event{x + 40, y - 40, kvn_mouse_kind::release, 0});
    EXPECT_TRUE(panel->get_bbox().equals(kvn_rect(0.0f, -2.0f, 10.0f, 10.0f)));
    draw_panel();  // (40, 0) to (240, 240) pixels
    EXPECT_TRUE(near_rgb(colour_at(227.5, 7.5), resizer_face, panel_face_tolerance));
    EXPECT_TRUE(near_rgb(colour_at(187.5, 47.5), panel_grey, panel_blend_tolerance)) << "the old corner is panel now";
    EXPECT_NEAR(panel->get_scrollbar().get_screen_rect().y1, 0.0f, 0.5f);
}

}  // namespace
