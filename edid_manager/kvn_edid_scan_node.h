// The scan result: GPUs at the top in adapter order, their connectors below
// in connector order, the ports of a hub below the hub, to any depth.
#pragma once
#include <memory>
#include <vector>

#include "kvn_edid_item.h"

struct kvn_edid_scan_node {
    std::unique_ptr<kvn_edid_item> item;
    std::vector<kvn_edid_scan_node> children;
};

using kvn_edid_scan_result = std::vector<kvn_edid_scan_node>;
