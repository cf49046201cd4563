#include "app/kvn_app_title.h"

#include <gtest/gtest.h>

TEST(AppTitle, ProductVersionWidthShowNameAndModifiedMarker) {
    EXPECT_EQ(kvn_app_title(""), "KVN 7.0.14 - 64 Bit ");
    EXPECT_EQ(kvn_app_title("Evening"), "KVN 7.0.14 - 64 Bit Evening");
    EXPECT_EQ(kvn_app_title_marked("", false), "KVN 7.0.14 - 64 Bit *");
    EXPECT_EQ(kvn_app_title_marked("Evening", true), "KVN 7.0.14 - 64 Bit Evening ");
    EXPECT_EQ(kvn_app_title_marked("Evening", false), "KVN 7.0.14 - 64 Bit Evening*");
}
