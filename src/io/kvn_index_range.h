// index_range_from_value: the item range a control value picks out of n
// items. Below 0 the first item; a fraction of 1 picks round(n * v) (which
// is n, one past the last item, for v close to 1); from 1 on the value is a
// 1-based item number, limited to n.
#pragma once
#include <cstdint>

struct kvn_index_range {
    std::int32_t first = 0;
    std::int32_t last = 0;
};

kvn_index_range index_range_from_value(std::int32_t count, float value);
