#include "io/kvn_index_range.h"

#include <algorithm>
#include <cmath>

kvn_index_range index_range_from_value(std::int32_t count, float value) {
    std::int32_t index = 0;
    if (value < 0.0f) {
        index = 0;
    } else if (value < 1.0f) {
        index = static_cast<std::int32_t>(std::lround(static_cast<double>(count) * value));
    } else {
        index = static_cast<std::int32_t>(std::min(static_cast<double>(value), static_cast<double>(count))) - 1;
    }
    return {index, index};
}
