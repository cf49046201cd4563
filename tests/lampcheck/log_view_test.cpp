// Which log lines the console shows, without the screen.
#include <gtest/gtest.h>

#include "log_view.h"

namespace {

using lampcheck::log_view;

TEST(log_view, follow_and_scroll_rules)
{
    log_view view;
    const int height = 8;
    auto shown = view.settle(0, height);
    EXPECT_EQ(shown.bottom, -1);  // empty log: nothing shown
    shown = view.settle(5, height);
    EXPECT_EQ(shown.first, 0);
    EXPECT_EQ(shown.bottom, 4);

    view.home();  // fewer lines than rows: the view ends where it was put
    shown = view.settle(5, height);
    EXPECT_EQ(shown.first, 0);
    EXPECT_EQ(shown.bottom, 0);

    shown = view.settle(20, height);  // home with a full log: lines 1 to h
    EXPECT_EQ(shown.first, 0);
    EXPECT_EQ(shown.bottom, 7);
    shown = view.settle(30, height);  // scrolled: new lines do not move it
    EXPECT_EQ(shown.bottom, 7);

    view.page_up(height);  // above the top: back to the first page
    EXPECT_EQ(view.settle(30, height).bottom, 7);
    view.page_down(30, height);
    EXPECT_EQ(view.settle(30, height).bottom, 11);
    EXPECT_TRUE(view.scrolling());
    view.end();
    shown = view.settle(30, height);
    EXPECT_EQ(shown.first, 22);
    EXPECT_EQ(shown.bottom, 29);

    view.up();
    EXPECT_EQ(view.settle(30, height).bottom, 28);
    view.down(30);  // the last line again: follow mode
    EXPECT_FALSE(view.scrolling());
    EXPECT_EQ(view.settle(31, height).bottom, 30);

    view.up();
    view.page_down(31, height);  // reaching the last line follows again
    EXPECT_FALSE(view.scrolling());
}

}  // namespace
