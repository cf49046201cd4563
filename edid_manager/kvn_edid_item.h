// One entry of the connector tree: a GPU, a multi-stream hub or a connector
// (an EDID target), with what the display library reported for its port.
// The connector tree owns the items it shows.
#pragma once
#include <string>

#include <wx/treebase.h>

#include "platform/display/kvn_adl_library.h"

inline constexpr int kvn_edid_type_gpu = 2;
inline constexpr int kvn_edid_type_mst = 3;
inline constexpr int kvn_edid_type_connector = 4;

class kvn_edid_item : public wxTreeItemData {
public:
    int edid_type = 0;
    std::string name;
    int adapter_index = 0;
    kvn_adl_device_port device_port;
    kvn_adl_connection_data connection_data;
    kvn_adl_connection_state connection_state{0, 0, 0};
    kvn_adl_supported_connections supported_connections;
    kvn_adl_display_mode display_mode;
    int display_mode_count = 0;
};
