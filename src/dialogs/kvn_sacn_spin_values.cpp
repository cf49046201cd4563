/*
 * Starts from the defaults and overwrites them from the front until either list ends: stored {7,
 * 9} gives 7, 9, 2, 2, 3, 3, 4, 4.
 */
#include "dialogs/kvn_sacn_spin_values.h"

#include <cstddef>

std::array<int, kvn_sacn_spin_count> sacn_spin_values(const std::vector<int>& stored) {
    std::array<int, kvn_sacn_spin_count> values{1, 1, 2, 2, 3, 3, 4, 4};
    for (std::size_t i = 0; i < values.size() && i < stored.size(); ++i) values[i] = stored[i];
    return values;
}
