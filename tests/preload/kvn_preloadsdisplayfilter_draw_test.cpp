// The display filters in the Preload panel drawn in ImGui frames: a filter
// hides tiles at once and an unticked one shows them again; In playlist
// follows a switch of the active grid at the next frame; a removal takes
// effect at the next drawing and the tiles come back.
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

    kvn_test::imgui_test_context imgui{900.0f, 700.0f};
};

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
