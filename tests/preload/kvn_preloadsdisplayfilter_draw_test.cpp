// The display filters in the Preload panel drawn in ImGui frames: a filter
// hides tiles at once and an unticked one shows them again; In playlist
// follows a switch of the active grid at the next frame; a removal takes
// effect at the next drawing and the tiles come back; the toolbar's Filter
// button adds a row and the row's cross removes it.
#include <gtest/gtest.h>
#include <imgui.h>

#include "preload/kvn_preload_places_fixture.h"
#include "preload/kvn_preloadsdisplayfilter.h"
#include "preload/kvn_preloadsdisplayfilter_list.h"
#include "preload/kvn_preloadtab.h"
#include "preload/kvn_preloadtabscontainer.h"
#include "widgets/kvn_imgui_test_frame.h"

namespace kvn_preload_places_test {
namespace {

class filterpanel_draw_test : public places_test {
protected:
    void SetUp() override {
        places_test::SetUp();
        if (HasFatalFailure()) return;
        canvas().grow_to(4);
        idle();
        idle();
    }
    void idle() {
        imgui.frame_with_buttons(ImVec2(-100.0f, -100.0f), false, false, [&] { canvas().draw_contents(); });
    }
    bool drawn(int index) { return place(index)->get_bbox().width() > 0.0f; }
    kvn_preloadsdisplayfilter_list& filters() { return canvas().tabs().main_tab().get_filters(); }

    void click(ImVec2 at) {
        imgui.frame_with_buttons(at, false, false, [&] { canvas().draw_contents(); });
        imgui.frame_with_buttons(at, true, false, [&] { canvas().draw_contents(); });
        imgui.frame_with_buttons(at, false, false, [&] { canvas().draw_contents(); });
    }
    // Clicks along the rows above the tiles, each from the right, until the
    // number of filters becomes wanted; true when it did.
    bool click_from_the_right_until(std::size_t wanted) {
        const float top = place(0)->get_bbox().y1;
        for (float y = top - 4.0f; y > top - 120.0f && y > 0.0f; y -= 4.0f) {
            for (float x = 896.0f; x > 500.0f; x -= 4.0f) {
                click(ImVec2(x, y));
                if (filters().get_filters().size() == wanted) return true;
            }
        }
        return false;
    }

    kvn_test::imgui_test_context imgui{900.0f, 700.0f};
};

TEST_F(filterpanel_draw_test, the_filter_button_adds_a_row_whose_cross_removes_it) {
    canvas().toggle_selection(place(1));
    ASSERT_TRUE(click_from_the_right_until(1)) << "the toolbar's right-most item is the Filter button";
    const kvn_preloadsdisplayfilter& added = *filters().get_filters().front();
    EXPECT_TRUE(added.is_active());
    EXPECT_EQ(added.get_filter_by(), kvn_preloadsdisplayfilter::by_length);
    EXPECT_EQ(added.get_filter_mode(), kvn_preloadsdisplayfilter::include);
    EXPECT_EQ(added.get_val_if_cond(), kvn_preloadsdisplayfilter::more_than);
    EXPECT_TRUE(canvas().selected_places().empty()) << "the button clears the selection";
    idle();
    for (int i = 0; i < 4; ++i) EXPECT_FALSE(drawn(i)) << "a new filter hides the empty places";
    // Unticked, it lets the tiles show below the panel; its cross is the
    // right-most item of its row.
    filters().get_filters().front()->set_active(false);
    idle();
    ASSERT_TRUE(drawn(0));
    ASSERT_TRUE(click_from_the_right_until(0)) << "the row's cross removes the filter";
    idle();
    for (int i = 0; i < 4; ++i) EXPECT_TRUE(drawn(i)) << i;
}

TEST_F(filterpanel_draw_test, filters_hide_tiles_from_the_next_frame_and_a_removal_brings_them_back) {
    for (int i = 0; i < 4; ++i) EXPECT_TRUE(drawn(i)) << i;
    kvn_preloadsdisplayfilter& filter = *filters().add_filter();
    filter.set_var_width(1000);
    filter.set_filter_by(kvn_preloadsdisplayfilter::by_width);
    idle();
    for (int i = 0; i < 4; ++i) EXPECT_FALSE(drawn(i)) << i;
    filter.set_active(false);
    idle();
    for (int i = 0; i < 4; ++i) EXPECT_TRUE(drawn(i)) << i;

    filter.set_active(true);
    filter.set_filter_by(kvn_preloadsdisplayfilter::by_in_playlist);
    trigger_cells.numbers = {2};
    idle();
    EXPECT_FALSE(drawn(0));
    EXPECT_TRUE(drawn(1));
    trigger_cells.numbers = {4};
    idle();
    EXPECT_FALSE(drawn(1));
    EXPECT_TRUE(drawn(3));

    filters().set_pending_removal(0);
    idle();
    EXPECT_TRUE(filters().get_filters().empty());
    for (int i = 0; i < 4; ++i) EXPECT_TRUE(drawn(i)) << i;
}

}  // namespace
}  // namespace kvn_preload_places_test
