// The memory budget from the settings and the pressure level it gives.
#include <gtest/gtest.h>

#include <cstdint>

#include "foundation/config/kvn_config.h"
#include "foundation/config/kvn_settings.h"
#include "media/textures/kvn_texture_pool.h"
#include "media/textures/kvn_texture_pool_budget.h"
#include "support/kvn_scratch_config.h"
#include "support/kvn_test_env.h"

namespace {

// Bytes in a mebibyte, as a double because the cases below include fractions such as 255.9.
constexpr double budget_mebibyte = 1048576.0;

class TexturePoolBudget : public ::testing::Test {
protected:
    // The budget object keeps the budget it worked out, so new settings count only after forget.
    // Tests that change a setting without this helper do so to see what is kept.
    void set_budget(const char* scheme, int fixed_mib, int relative_percent) {
        config->set(kvn_settings::memory_scheme, scheme);
        config->set(kvn_settings::memory_fixed_amount, fixed_mib);
        config->set(kvn_settings::memory_relative_amount, relative_percent);
        budget.forget();
    }

    kvn_test::scratch_config config;
    kvn_texture_pool_budget budget;
};

TEST_F(TexturePoolBudget, FixedSchemeGivesMebibytesAndTheLevelIsTwiceTheShareCut) {
    set_budget("fixed", 512, 75);
    ASSERT_EQ(pooled_texture_bytes(), 0) << "no GL here: the pool is empty";
    struct level_case {
        double used_mib;
        int level;
    };
    // The level is 2 * used / budget, rounded down and at most 4. With 512 MiB, 255.9 gives 0.9996
    // and so 0, 767 gives 2.996 and so 2, 768 gives exactly 3, and 9000 would give 35.
    for (const level_case& c : {level_case{0, 0}, level_case{255.9, 0}, level_case{300, 1}, level_case{512, 2},
                                level_case{767, 2}, level_case{768, 3}, level_case{1024, 4}, level_case{9000, 4}}) {
        const auto used = static_cast<std::int64_t>(c.used_mib * budget_mebibyte);
        const kvn_memory_pressure pressure = budget.evaluate(*config, used);
        EXPECT_DOUBLE_EQ(pressure.budget, 536870912.0);
        EXPECT_EQ(pressure.used, used);
        EXPECT_EQ(pressure.level, c.level) << c.used_mib << " MiB used";
    }
}

TEST_F(TexturePoolBudget, IsKeptUntilForgottenAndAnyOtherSchemeIsRelative) {
    set_budget("fixed", 100, 50);
    EXPECT_DOUBLE_EQ(budget.evaluate(*config, 0).budget, 100 * budget_mebibyte);
    // Set without forget, so the first budget must remain.
    config->set(kvn_settings::memory_fixed_amount, 200);
    EXPECT_DOUBLE_EQ(budget.evaluate(*config, 0).budget, 100 * budget_mebibyte) << "kept for the rest of the run";

    set_budget("Fixed", 100, 50);  // the comparison is exact
    const double half = budget.evaluate(*config, 0).budget;
    set_budget("relative", 100, 100);
    const double whole = budget.evaluate(*config, 0).budget;
    EXPECT_GT(whole, 0.0);
    // This holds only if the free memory is not read again after forget, as it could change
    // between the two calls.
    EXPECT_DOUBLE_EQ(half * 2.0, whole) << "both are shares of the free memory read at the first evaluation";
}

// A zero budget has no share to work out, so the level is fixed at 4 even with nothing used.
TEST_F(TexturePoolBudget, ABudgetOfZeroIsTheHighestLevelAndIsReadAgain) {
    set_budget("fixed", 0, 75);
    const kvn_memory_pressure pressure = budget.evaluate(*config, 0);
    EXPECT_EQ(pressure.level, 4);
    EXPECT_DOUBLE_EQ(pressure.budget, 0.0);
    // No forget here either: unlike a positive budget, zero is not kept, and the next evaluate
    // must see the 64.
    config->set(kvn_settings::memory_fixed_amount, 64);
    EXPECT_DOUBLE_EQ(budget.evaluate(*config, 0).budget, 64 * budget_mebibyte);
}

}  // namespace
