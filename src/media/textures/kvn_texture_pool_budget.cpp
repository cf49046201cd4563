/*
 * Turns the memory settings into a byte budget, rates current use against it as a level, and uses
 * such a level to decide whether free textures are deleted at the frame change.
 */
#include "media/textures/kvn_texture_pool_budget.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "foundation/config/kvn_config.h"
#include "foundation/config/kvn_settings.h"
#include "foundation/system/kvn_system_services.h"
#include "media/textures/kvn_texture_pool.h"

namespace {

// With a relative amount of 25 and 8 GiB free, the budget is 2 GiB.
double read_memory_budget(kvn_config& config, std::uint64_t free_memory) {
    if (config.get(kvn_settings::memory_scheme) == "fixed") {
        return static_cast<double>(config.get(kvn_settings::memory_fixed_amount)) * 1048576.0;
    }
    return static_cast<double>(config.get(kvn_settings::memory_relative_amount)) *
           (static_cast<double>(free_memory) * 0.01);
}

// 300 MiB used of 400 gives 1.5, cut to 1; 400 of 400 gives 2; from 800 on it stays 4. A budget of
// 0 counts as full pressure, which also avoids the division.
int memory_pressure_level(std::int64_t used, double budget) {
    if (budget <= DBL_EPSILON) return 4;
    const double level = 2.0 * static_cast<double>(used) / budget;
    return static_cast<int>(std::clamp(std::trunc(level), 0.0, 4.0));
}

}  // namespace

kvn_memory_pressure kvn_texture_pool_budget::evaluate(kvn_config& config, std::int64_t cache_memory_bytes) {
    // The free physical memory at the first evaluation.
    if (!free_memory_at_first_) free_memory_at_first_ = get_memory_status();
    if (std::fabs(budget_) <= DBL_EPSILON) budget_ = read_memory_budget(config, *free_memory_at_first_);
    kvn_memory_pressure pressure;
    pressure.budget = budget_;
    pressure.used = cache_memory_bytes + pooled_texture_bytes();
    pressure.level = memory_pressure_level(pressure.used, pressure.budget);
    return pressure;
}

void return_one_frame_textures(int pressure_level) {
    // Trimming comes first, so the textures of the frame just ended survive it and can be reused.
    if (pressure_level > 1) trim_free_textures();
    release_pooled_textures_with_tag(kvn_texture_usage::one_frame);
}
