// The information panel's text of a connector: name, display, emulation,
// the first mode and the EDID bytes as hexadecimal lines.
#pragma once
#include <string>

#include "kvn_edid_item.h"

std::string edid_item_description(const kvn_edid_item& item);
// The EDID bytes as upper-case hex, ":" between bytes, 16 to a line.
std::string edid_hex_lines(const kvn_adl_connection_data& data);
// The name proposed when saving the item's EDID.
std::string edid_proposed_name(const kvn_edid_item& item);
