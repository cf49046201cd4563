// The hover timer on a clock the test sets, and what the cue grid reads
// from it: the tooltip's lines and the label's first shown character.
#include <gtest/gtest.h>

#include "imgui/items/kvn_imgui_hover_timer.h"

namespace {

TEST(ImGuiHoverTimer, CountsFromTheFirstHoveredFrameAndStartsAfreshOnAnotherItem) {
    kvn_imgui_hover_timer timer;
    // The clock starts well above zero, so a returned clock reading could not pass for an elapsed
    // time.
    double now = 10000.0;
    // -1 means "not hovered" and differs from 0, the answer in the first hovered frame.
    EXPECT_EQ(timer.hovered_for(7, false, now), -1.0);
    EXPECT_EQ(timer.hovered_for(7, true, now), 0.0);
    now += 1250.0;
    EXPECT_EQ(timer.hovered_for(7, true, now), 1250.0);
    EXPECT_EQ(timer.time_of(7, now), 1250.0);
    EXPECT_EQ(timer.time_of(8, now), -1.0);
    now += 100.0;
    // One item is timed at a time: hovering 8 drops the time of 7 and starts at 0.
    EXPECT_EQ(timer.hovered_for(8, true, now), 0.0) << "another item";
    EXPECT_EQ(timer.hovered_for(7, false, now), -1.0) << "leaving an item not timed changes nothing";
    EXPECT_EQ(timer.time_of(8, now + 50.0), 50.0);
    EXPECT_EQ(timer.hovered_for(8, false, now), -1.0);
    EXPECT_EQ(timer.hovered_for(8, true, now + 500.0), 0.0) << "hovered again: from the start";
}

TEST(ImGuiHoverTimer, TooltipsUnrollTenLinesASecondAfterTwoSeconds) {
    struct lines_case {
        double hover_ms;
        int lines;
    };
    // Five lines show until 2000 ms, then one more every 100 ms: 3000 ms gives 5 + 10 = 15.
    for (const lines_case& c :
         {lines_case{0.0, 5}, lines_case{1999.0, 5}, lines_case{3000.0, 15}, lines_case{5500.0, 40}}) {
        EXPECT_EQ(kvn_imgui_tooltip_lines(c.hover_ms), c.lines) << c.hover_ms;
    }
}

TEST(ImGuiHoverTimer, LabelsScrollOneCharacterEveryQuarterSecondUpToTheirLastCharacter) {
    struct scroll_case {
        double hover_ms;
        int count;
        int fitting;
        int first;
    };
    // The first character is the time divided by 250, at most count less fitting: 750 ms gives 3,
    // and 60000 ms would give 240 but stops at 20 - 8 = 12. The timer's -1 gives 0.
    for (const scroll_case& c :
         {scroll_case{0.0, 20, 8, 0}, scroll_case{249.0, 20, 8, 0}, scroll_case{750.0, 20, 8, 3},
          scroll_case{60000.0, 20, 8, 12}, scroll_case{5000.0, 8, 8, 0}, scroll_case{-1.0, 20, 8, 0}}) {
        EXPECT_EQ(kvn_imgui_label_scroll(c.hover_ms, c.count, c.fitting), c.first) << c.hover_ms << " " << c.count;
    }
}

}  // namespace
