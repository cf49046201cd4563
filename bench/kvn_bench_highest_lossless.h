// Of a bench's rising rates, the highest up to which every run lost
// nothing: 0 when the first rate lost or did not run.
#pragma once
#include <cstdint>
#include <map>
#include <vector>

inline int kvn_bench_highest_lossless(const std::vector<std::int64_t>& rates, const std::map<int, bool>& lossless) {
    int highest = 0;
    for (const std::int64_t rate : rates) {
        const auto found = lossless.find(static_cast<int>(rate));
        if (found == lossless.end() || !found->second) break;
        highest = static_cast<int>(rate);
    }
    return highest;
}
