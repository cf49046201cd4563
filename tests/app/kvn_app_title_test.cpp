/*
 * Pins the exact window titles: the show name follows a fixed product prefix, and the marked form
 * ends in a space for true and an asterisk for false.
 */
#include "app/kvn_app_title.h"

#include <gtest/gtest.h>

TEST(AppTitle, ProductVersionWidthShowNameAndModifiedMarker) {
    EXPECT_EQ(kvn_app_title(""), "Scenwright 7.0.14 - 64 Bit ");
    EXPECT_EQ(kvn_app_title("Evening"), "Scenwright 7.0.14 - 64 Bit Evening");
    EXPECT_EQ(kvn_app_title_marked("", false), "Scenwright 7.0.14 - 64 Bit *");
    EXPECT_EQ(kvn_app_title_marked("Evening", true), "Scenwright 7.0.14 - 64 Bit Evening ");
    EXPECT_EQ(kvn_app_title_marked("Evening", false), "Scenwright 7.0.14 - 64 Bit Evening*");
}
