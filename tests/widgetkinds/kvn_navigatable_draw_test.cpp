// The navigable area drawn under Xvfb with ImGui frames run by the test: no
// dialog and no splitter on an area of 100 x DPI pixels height or lower; the
// dialog at the area's upper left taking its share of the width, and its
// button collapsing it; the content clipped 15 x DPI pixels inside the area
// with the rubber band and the navigator in front of it, read back.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "foundation/desktop/kvn_layout_units.h"
#include "foundation/gl/kvn_gl_state.h"
#include "kvn_navigatable_fixture.h"
#include "widgetkinds/kvn_area_content_scope.h"

namespace {

using kvn_test::mouse;
using kvn_test::navigatable_canvas_height;
using kvn_test::open_navigatable;

using navigatable_rgb = std::array<int, 3>;
constexpr navigatable_rgb navigatable_area_blue{0, 0, 255};        // the fixture's drawing colour
constexpr navigatable_rgb navigatable_content_red{255, 0, 0};      // the test's content
constexpr navigatable_rgb navigatable_navigator_grey{64, 64, 64};  // 0.25 grey
constexpr navigatable_rgb navigatable_band_over_red{201, 23, 23};  // 0.3 grey at 0.3 over red
// Blending and rounding in the software renderer.
constexpr int navigatable_colour_tolerance = 3;

class NavigableAreaDrawing : public kvn_test::navigatable_test {
protected:
    // The area's box in layout units (20 pixels each, from the lower left).
    open_navigatable& make_drawn_area(const kvn_rect& box) {
        open_navigatable& area = make_area();
        area.set_bbox(box);
        return area;
    }
    // The owner's frame: splitter, widget and dialog, then the content (a
    // red fill of the box) in the content scope when the area is tall
    // enough.
    void owner_frame(open_navigatable& area, float x, float y, bool left_down) {
        imgui_frame(x, y, left_down, [&] {
            area.draw_splitter();
            area.draw_area_rect(false);
            if (!area.is_tall_enough()) return;
            kvn_area_content_scope content(area);
            set_color(kvn_color(1.0f, 0.0f, 0.0f, 1.0f));
            area.get_bbox().draw_filled();
            content.end();
        });
    }
    void idle_frames(open_navigatable& area, int count) {
        for (int i = 0; i < count; ++i) owner_frame(area, -100.0f, -100.0f, false);
    }
    // A left click at (x, y), ImGui pixels.
    void click(open_navigatable& area, float x, float y) {
        owner_frame(area, x, y, false);
        owner_frame(area, x, y, true);
        owner_frame(area, x, y, false);
    }
    static void expect_colour(const std::vector<unsigned char>& p, float x, float y, const navigatable_rgb& wanted,
                              const std::string& what) {
        const kvn_test::rgba got = at(p, static_cast<int>(x), static_cast<int>(y));
        for (int c = 0; c < 3; ++c) {
            EXPECT_NEAR(got[c], wanted[c], navigatable_colour_tolerance)
                << what << " at (" << x << ", " << y << "), channel " << c;
        }
    }
};

TEST_F(NavigableAreaDrawing, AreasOfAHundredTimesDpiPixelsOrLowerDrawNeitherDialogNorSplitter) {
    const float dpi = get_dpi_scale();
    struct height_case {
        float pixels;
        bool tall;
    };
    const std::vector<height_case> cases = {
        {60.0f * dpi, false},
        {100.0f * dpi, false},
        {100.0f * dpi + 1.0f, true},
        {180.0f * dpi, true},
    };
    for (const height_case& c : cases) {
        SCOPED_TRACE(c.pixels);
        areas.clear();
        open_navigatable& area = make_drawn_area(kvn_rect(1.0f, 0.5f, 16.0f, 0.5f + c.pixels / 20.0f));
        idle_frames(area, 2);
        EXPECT_NEAR(area.get_screen_rect().height(), c.pixels, 1e-3f);
        EXPECT_EQ(area.is_tall_enough(), c.tall);
        EXPECT_EQ(window_shown("Mapping View"), c.tall) << "dialog";
        EXPECT_EQ(window_shown("Mapping Viewsplitter"), c.tall) << "splitter";
    }
}

TEST_F(NavigableAreaDrawing, TheDialogTakesItsShareAtTheUpperLeftAndItsButtonCollapsesIt) {
    // Pixels 20..320 x 20..220: 300 x 200, the top 20 pixels below the
    // canvas's top edge.
    open_navigatable& area = make_drawn_area(kvn_rect(1.0f, 1.0f, 16.0f, 11.0f));
    int extra_controls = 0;
    area.content_callback = [&] { ++extra_controls; };
    // The splitter keeps 150 pixels on either side of it: on 300 pixels the
    // share becomes one half.
    kvn_draggeablearea_navigatable::set_dialog_width_fraction(0.35f);
    idle_frames(area, 3);
    EXPECT_FLOAT_EQ(kvn_draggeablearea_navigatable::dialog_width_fraction(), 0.5f);
    const ImGuiWindow* dialog = ImGui::FindWindowByName("Mapping View");
    ASSERT_NE(dialog, nullptr);
    EXPECT_FLOAT_EQ(dialog->Pos.x, 20.0f);
    EXPECT_FLOAT_EQ(dialog->Pos.y, static_cast<float>(navigatable_canvas_height) - 220.0f);
    EXPECT_FLOAT_EQ(dialog->Size.x, 300.0f * 0.5f - 1.0f);
    EXPECT_FLOAT_EQ(dialog->Size.y, 200.0f);
    EXPECT_GT(extra_controls, 0);
    EXPECT_FLOAT_EQ(area.dialog_width(), 150.0f);

    // A y1 edge that can be dragged keeps the margin free below the dialog.
    area.set_flag_bit(3);
    idle_frames(area, 1);
    EXPECT_FLOAT_EQ(dialog->Size.y, 200.0f - kvn_draggeablearea_navigatable::margin());
    area.clear_flag_bit(3);

    // The area's name is the button; pressing it leaves the button and the
    // help marker.
    const ImVec2 padding = ImGui::GetStyle().WindowPadding;
    const float button_x = dialog->Pos.x + padding.x + 4.0f;
    const float button_y = dialog->Pos.y + padding.y + 4.0f;
    click(area, button_x, button_y);
    ASSERT_TRUE(area.is_dialog_hidden());
    idle_frames(area, 2);
    extra_controls = 0;
    idle_frames(area, 1);
    EXPECT_LT(dialog->Size.y, 60.0f);
    EXPECT_EQ(extra_controls, 0);
    EXPECT_FLOAT_EQ(area.dialog_width(), 0.0f);
    EXPECT_TRUE(window_shown("Mapping View"));
    EXPECT_FALSE(window_shown("Mapping Viewsplitter"));

    click(area, button_x, button_y);
    EXPECT_FALSE(area.is_dialog_hidden());
    idle_frames(area, 2);
    EXPECT_TRUE(window_shown("Mapping Viewsplitter"));
}

TEST_F(NavigableAreaDrawing, ContentIsClippedInsideTheAreaUnderTheBandAndTheNavigator) {
    const float inset = 15.0f * get_dpi_scale();
    // Pixels 20..320 x 20..220.
    open_navigatable& area = make_drawn_area(kvn_rect(1.0f, 1.0f, 16.0f, 11.0f));
    idle_frames(area, 2);
    std::vector<unsigned char> p = pixels();
    expect_colour(p, 20.0f + inset - 3.0f, 120.0f, navigatable_area_blue, "inside the left margin");
    expect_colour(p, 20.0f + inset + 1.0f, 120.0f, navigatable_content_red, "content beside the left margin");
    expect_colour(p, 200.0f, 220.0f - inset + 1.0f, navigatable_area_blue, "inside the top margin");
    // The navigator: 120 x 80 pixels whose upper right corner lies inset + 2
    // pixels in from the area's.
    const float navigator_right = 320.0f - inset - 2.0f;
    const float navigator_top = 220.0f - inset - 2.0f;
    expect_colour(p, navigator_right - 60.0f, navigator_top - 50.0f, navigatable_navigator_grey, "navigator");
    expect_colour(p, navigator_right - 110.0f, navigator_top - 70.0f, navigatable_navigator_grey,
                  "navigator's lower left");
    expect_colour(p, navigator_right - 130.0f, navigator_top - 50.0f, navigatable_content_red, "left of it");
    expect_colour(p, navigator_right - 60.0f, navigator_top - 90.0f, navigatable_content_red, "below it");
    expect_colour(p, navigator_right + 1.0f, navigator_top - 50.0f, navigatable_content_red, "in the gap right of it");

    // A rubber band in front of the content while the area is held.
    area.handle_mouseevent(mouse(kvn_mouse_kind::press, 60, 60));
    area.handle_mouseevent(mouse(kvn_mouse_kind::drag, 140, 150));
    idle_frames(area, 1);
    p = pixels();
    expect_colour(p, 100.0f, 100.0f, navigatable_band_over_red, "band over the content");
    expect_colour(p, 160.0f, 100.0f, navigatable_content_red, "beside the band");
    area.handle_mouseevent(mouse(kvn_mouse_kind::release, 140, 150));

    // Tab hides the navigator.
    wxKeyEvent tab(wxEVT_KEY_DOWN);
    tab.m_keyCode = WXK_TAB;
    area.handle_event(kvn_wxkeyevent(tab, kvn_wxkeyevent::key_down));
    ASSERT_FALSE(area.is_navigator_shown());
    idle_frames(area, 1);
    p = pixels();
    expect_colour(p, navigator_right - 60.0f, navigator_top - 50.0f, navigatable_content_red, "navigator hidden");
    expect_colour(p, 100.0f, 100.0f, navigatable_content_red, "no band after the release");
}

}  // namespace
