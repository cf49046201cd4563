// The Preload panel drawn in ImGui frames with a synthetic pointer and
// modifiers: clicks with Ctrl and Shift on icons, the selection band with
// and without Shift, the place menu taking the selection, the plus tile,
// and rows of the list view.
#include <gtest/gtest.h>
#include <imgui.h>

#include <algorithm>
#include <vector>

#include "preload/kvn_preload_places_fixture.h"
#include "preload/kvn_preloadtab.h"
#include "widgets/kvn_imgui_test_frame.h"

namespace kvn_preload_places_test {
namespace {

// Runs the Preload panel through complete ImGui frames and checks what the pointer and the
// modifiers did to the canvas. Clicks and bands are sequences of single frames with a pointer
// position and button states, since ImGui sees a press or release as a change between two frames.
// The boxes that the places got in an earlier frame tell the tests where to point, so a frame has
// to be drawn before a position is worked out. Results are read back from the canvas's selection,
// anchor and place count.
class preloadpanel_draw_test : public places_test {
protected:
    // A fatal failure in the base SetUp returns from that function alone, so it is asked for here
    // before the canvas is used. The two idle frames give the six places their boxes.
    void SetUp() override {
        places_test::SetUp();
        if (HasFatalFailure()) return;
        canvas().grow_to(6);
        idle();
        idle();
    }
    void draw(ImVec2 pointer, bool left, bool right = false) {
        imgui.frame_with_buttons(pointer, left, right, [&] { canvas().draw_contents(); });
    }
    // The pointer lies outside the display with the buttons up, so nothing is hovered or pressed.
    void idle() { draw(ImVec2(-100.0f, -100.0f), false); }
    ImVec2 centre(int index) {
        const kvn_rect& box = place(index)->get_bbox();
        return ImVec2((box.x1 + box.x2) / 2.0f, (box.y1 + box.y2) / 2.0f);
    }
    // Hover, press and release take one frame each. The modifiers are held through all three and
    // then cleared, so they cannot leak into the next click.
    void click(ImVec2 at, bool ctrl = false, bool shift = false) {
        ImGuiIO& io = ImGui::GetIO();
        io.KeyCtrl = ctrl;
        io.KeyShift = shift;
        draw(at, false);
        draw(at, true);
        draw(at, false);
        io.KeyCtrl = false;
        io.KeyShift = false;
    }
    // The button stays down while the pointer moves in four equal steps: from x 100 to 180 it
    // stops at 120, 140, 160 and 180.
    void band(ImVec2 from, ImVec2 to, bool shift) {
        ImGuiIO& io = ImGui::GetIO();
        io.KeyShift = shift;
        draw(from, false);
        draw(from, true);
        for (int i = 1; i <= 4; ++i)
            draw(ImVec2(from.x + (to.x - from.x) * static_cast<float>(i) / 4.0f,
                        from.y + (to.y - from.y) * static_cast<float>(i) / 4.0f),
                 true);
        draw(to, false);
        // The places show their prediction once more, then commit.
        idle();
        // Shift is let go only after this frame, so it still counts when the band commits.
        idle();
        io.KeyShift = false;
    }
    // The numbers come in the order of the canvas's place list, whatever the order of the clicks.
    std::vector<int> selected() {
        std::vector<int> found;
        for (const auto& p : canvas().get_places())
            if (canvas().is_in_selection(p)) found.push_back(p->get_index());
        return found;
    }

    kvn_test::imgui_test_context imgui{900.0f, 700.0f};
};

TEST_F(preloadpanel_draw_test, icons_sit_in_a_row_at_the_zoom_of_the_tab) {
    EXPECT_EQ(&canvas().get_current_tab(), &canvas().tabs().main_tab());
    for (int index = 0; index < 6; ++index) {
        const kvn_rect& box = place(index)->get_bbox();
        // The order tests expect an icon edge of 216 at zoom 1.5 and 43.2 at 0.3, which is 144 per
        // unit, so 72 matches zoom 0.5.
        EXPECT_FLOAT_EQ(box.width(), 72.0f) << index;
        EXPECT_FLOAT_EQ(box.y1, place(0)->get_bbox().y1) << index;
        if (index > 0) {
            EXPECT_GT(box.x1, place(index - 1)->get_bbox().x2) << index;
        }
    }
}

TEST_F(preloadpanel_draw_test, places_out_of_view_or_on_other_tabs_have_empty_boxes) {
    canvas().grow_to(400);
    idle();
    idle();
    EXPECT_GT(place(0)->get_bbox().width(), 0.0f);
    const kvn_rect& last = place(399)->get_bbox();
    EXPECT_EQ(last.width(), 0.0f) << "below the view";
    EXPECT_EQ(last.height(), 0.0f);

    SCOPED_TRACE("a custom tab shown draws only its own places");
    kvn_preloadtab& tab = *canvas().tabs().add_tab("A");
    canvas().add_to_tab(tab, place(3));
    for (int i = 0; i < 4; ++i) idle();
    // The box checks below mean something only once the new tab is the current one, hence the
    // fatal check after several frames.
    ASSERT_EQ(&canvas().get_current_tab(), &tab) << "a new tab is shown";
    EXPECT_EQ(place(0)->get_bbox().width(), 0.0f);
    EXPECT_GT(place(3)->get_bbox().width(), 0.0f);
}

TEST_F(preloadpanel_draw_test, clicks_select_one_ctrl_toggles_and_shift_takes_the_range) {
    click(centre(1));
    EXPECT_EQ(selected(), (std::vector<int>{1}));
    // The range runs from the anchor, set on place 1 by the plain click, to place 4 with both ends
    // included.
    click(centre(4), false, true);
    EXPECT_EQ(selected(), (std::vector<int>{1, 2, 3, 4}));
    click(centre(2), true);
    EXPECT_EQ(selected(), (std::vector<int>{1, 3, 4}));
    click(centre(5));
    EXPECT_EQ(selected(), (std::vector<int>{5}));
    click(centre(5), true);
    EXPECT_EQ(selected(), (std::vector<int>{}));
    EXPECT_FALSE(canvas().get_anchor());
}

TEST_F(preloadpanel_draw_test, the_band_selects_what_it_covers_and_with_shift_inverts_it) {
    const kvn_rect first = place(1)->get_bbox();
    const kvn_rect second = place(2)->get_bbox();
    // The press lands 40 pixels under the icons, off every place, so the drag starts a band and
    // not a click on a place.
    const ImVec2 below(first.x1 + 10.0f, first.y2 + 40.0f);
    const ImVec2 over(second.x2 - 10.0f, second.y1 + 10.0f);
    click(centre(5));
    band(below, over, false);
    EXPECT_EQ(selected(), (std::vector<int>{1, 2})) << "a band without Shift starts from nothing";
    // Ctrl adds place 3 to 1 and 2. The Shift band then covers exactly these three, so toggling
    // them leaves nothing selected.
    click(centre(3), true);
    const kvn_rect third = place(3)->get_bbox();
    band(below, ImVec2(third.x2 - 10.0f, third.y1 + 10.0f), true);
    EXPECT_EQ(selected(), (std::vector<int>{})) << "with Shift the covered places toggle";
}

TEST_F(preloadpanel_draw_test, a_right_click_on_an_unselected_place_makes_it_the_selection) {
    for (int index : {0, 1, 2}) canvas().toggle_selection(place(index));
    draw(centre(4), false, false);
    draw(centre(4), false, true);
    draw(centre(4), false, false);
    idle();
    EXPECT_EQ(selected(), (std::vector<int>{4}));
}

TEST_F(preloadpanel_draw_test, the_plus_tile_adds_an_empty_place_to_the_tab) {
    const kvn_rect last = place(5)->get_bbox();
    // 8 is the gap after the last icon and 36 half of a 72 pixel tile: with x2 at 500 the pointer
    // goes to 544, the tile's middle.
    const ImVec2 plus(last.x2 + 8.0f + 36.0f, (last.y1 + last.y2) / 2.0f);
    click(plus);
    EXPECT_EQ(canvas().place_count(), 7);
    idle();
    EXPECT_EQ(canvas().tabs().main_tab().places.size(), 7u);
}

TEST_F(preloadpanel_draw_test, list_rows_take_clicks_in_number_order) {
    canvas().get_current_tab().set_view_mode(kvn_preloadtab::view_list);
    idle();
    idle();
    // Copies, because the clicks below draw further frames that set the boxes again.
    const kvn_rect row0 = place(0)->get_bbox();
    const kvn_rect row3 = place(3)->get_bbox();
    ASSERT_GT(row0.height(), 0.0f);
    EXPECT_GT(row3.y1, row0.y1) << "the Index column lists by increasing number";
    click(ImVec2(row0.x1 + 5.0f, (row0.y1 + row0.y2) / 2.0f));
    click(ImVec2(row3.x1 + 5.0f, (row3.y1 + row3.y2) / 2.0f), false, true);
    EXPECT_EQ(selected(), (std::vector<int>{0, 1, 2, 3}));
}

}  // namespace
}  // namespace kvn_preload_places_test
