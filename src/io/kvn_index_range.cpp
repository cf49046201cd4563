/*
 * Turns a control value into a list index and wraps that index in an IO event. Both public forms
 * share picked_index and differ only in the one added.
 */
#include "io/kvn_index_range.h"

#include <algorithm>
#include <cmath>

namespace {

std::int32_t picked_index(std::int32_t count, float value) {
    const float n = static_cast<float>(count);
    if (value < 0.0f) return 0;
    if (value < 1.0f) return static_cast<std::int32_t>(std::lround(n * value));
    // The cast cuts the fraction before the subtraction: with 4 entries, 2.7 becomes entry 2,
    // index 1.
    return static_cast<std::int32_t>(std::min(value, n)) - 1;
}

kvn_io_event index_event(std::int32_t index) {
    kvn_io_event event;
    event.value = static_cast<float>(index);
    event.raw_value = event.value;
    return event;
}

}  // namespace

kvn_io_event index_range_from_value(std::int32_t count, float value) { return index_event(picked_index(count, value)); }

kvn_io_event index_range_from_value_1based(std::int32_t count, float value) {
    return index_event(picked_index(count, value) + 1);
}
