// The process-wide callback slot.
#include <gtest/gtest.h>

#include <functional>

#include "foundation/desktop/kvn_global_callback.h"

namespace {

// The slot as at the start of the program, before and after each test.
class GlobalCallback : public ::testing::Test {
protected:
    void SetUp() override { clear_global_callback(); }
    void TearDown() override { clear_global_callback(); }
};

}  // namespace

TEST_F(GlobalCallback, EmptyAtStartThenSetThenReset) {
    EXPECT_THROW(call_global_callback(), std::bad_function_call);

    int calls = 0;
    set_global_callback([&calls] { ++calls; });
    call_global_callback();
    call_global_callback();
    EXPECT_EQ(calls, 2);

    int other_calls = 0;
    set_global_callback([&other_calls] { ++other_calls; });  // replaces the first
    call_global_callback();
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(other_calls, 1);

    reset_global_callback();
    EXPECT_NO_THROW(call_global_callback());
    EXPECT_EQ(other_calls, 1);
}
