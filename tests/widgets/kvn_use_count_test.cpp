// A use count refuses to wrap: the add past its largest value throws and
// leaves the count, so no holder is forgotten.
#include <gtest/gtest.h>

#include <cstdint>
#include <stdexcept>

#include "widgets/kvn_use_count.h"

namespace {

TEST(UseCount, RefusesToPassItsLargestValue) {
    kvn_use_count<std::uint8_t> users("S021: General severe fault in: test count overflow");
    for (int i = 0; i < 255; ++i) users.add();
    EXPECT_EQ(users.value(), 255u);
    try {
        users.add();
        ADD_FAILURE() << "expected std::overflow_error";
    } catch (const std::overflow_error& e) {
        EXPECT_STREQ(e.what(), "S021: General severe fault in: test count overflow");
    }
    EXPECT_EQ(users.value(), 255u);

    for (int i = 0; i < 254; ++i) EXPECT_FALSE(users.remove());
    EXPECT_TRUE(users.remove()) << "the last use";
    EXPECT_FALSE(users.remove()) << "nothing held: nothing happens";
    EXPECT_EQ(users.value(), 0u);
}

}  // namespace
