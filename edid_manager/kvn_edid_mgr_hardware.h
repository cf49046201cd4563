// The connector back-end of the EDID manager: scans GPUs, hubs and
// connectors and applies or removes emulated EDIDs.
#pragma once
#include <string>
#include <vector>

#include "kvn_edid_scan_node.h"

class kvn_edid_mgr_hardware {
public:
    virtual ~kvn_edid_mgr_hardware() = default;

    // A fresh tree of the GPUs, hubs and connectors.
    virtual kvn_edid_scan_result scan() = 0;
    // The status line text.
    virtual std::string probe() = 0;
    // Sends the source's connection data to each target; results ignored.
    virtual void apply_edid_to_items(const kvn_edid_item& source, const std::vector<const kvn_edid_item*>& targets) = 0;
    // Sends the source's connection data to the target: the library's result.
    virtual int apply_edid_to_item(const kvn_edid_item& source, const kvn_edid_item& target) = 0;
    // Removes the emulated connection data of the item's port.
    virtual void reset_edid(const kvn_edid_item& item) = 0;
};
