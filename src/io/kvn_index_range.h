// index_range_from_value: an IO event that carries a list index picked by a
// control value, for widgets that choose one of n entries (combo boxes, the
// editor's tabs, the layer and track managers). Below 0 the first entry; a
// fraction of 1 picks round(n * x), halves away from zero (n itself, one
// past the last entry, for x close to 1); from 1 on the value is a 1-based
// entry number, limited to n. The 0-based form carries that index as value
// and raw value, the 1-based form the index plus one; mode and source are 0.
// All arithmetic is single precision.
#pragma once
#include <cstdint>

#include "widgets/events/kvn_io_event.h"

kvn_io_event index_range_from_value(std::int32_t count, float value);
kvn_io_event index_range_from_value_1based(std::int32_t count, float value);
