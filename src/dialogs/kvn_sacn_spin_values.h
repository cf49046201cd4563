// The eight values of the External IO dialog's sACN universe spins (sACN
// universe 1, KVN universe 1, sACN universe 2, ...) from the stored mapping
// list: a place the list does not reach takes the default of its position
// (1, 1, 2, 2, 3, 3, 4, 4); numbers after the eighth are ignored.
#pragma once
#include <array>
#include <vector>

constexpr int kvn_sacn_spin_count = 8;

std::array<int, kvn_sacn_spin_count> sacn_spin_values(const std::vector<int>& stored);
