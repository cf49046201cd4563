// kvn_iokeyentry: what a receiver keeps for one key pair: its mapping lines
// in file order, the IO programming map keys that show its value, the
// preview textures of its targets and the last event applied.
#pragma once
#include <cstdint>
#include <set>
#include <vector>

#include "io/kvn_iomapline.h"
#include "widgets/events/kvn_io_event.h"

class kvn_mapfacet;

struct kvn_iokeyentry {
    std::vector<kvn_iomapline> lines;
    std::set<kvn_mapfacet*> facets;  // not owned
    std::vector<std::uint32_t> previews;
    float last_value = 0.0f;
    kvn_io_event last_event;
    std::int32_t keyA = kvn_iomapline::no_key;
    std::int32_t keyB = kvn_iomapline::no_key;
};
