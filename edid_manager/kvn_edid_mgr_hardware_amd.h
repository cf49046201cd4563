// The connector back-end over the graphics vendor's display library.
#pragma once
#include <set>

#include "kvn_edid_mgr_hardware.h"
#include "platform/display/kvn_adl_library.h"

class kvn_edid_mgr_hardware_amd : public kvn_edid_mgr_hardware {
public:
    // The library must be loaded and outlive the back-end.
    explicit kvn_edid_mgr_hardware_amd(kvn_adl_library& library);

    kvn_edid_scan_result scan() override;
    std::string probe() override;
    void apply_edid_to_items(const kvn_edid_item& source, const std::vector<const kvn_edid_item*>& targets) override;
    int apply_edid_to_item(const kvn_edid_item& source, const kvn_edid_item& target) override;
    void reset_edid(const kvn_edid_item& item) override;

    // The text of a port: "MST " or "Connector ", the connector index and
    // ".<port>" for each hub link.
    static std::string port_name(bool branch, const kvn_adl_device_port& port);
    // The port of a hub's downstream port i of n.
    static kvn_adl_device_port downstream_port(const kvn_adl_device_port& hub, const kvn_adl_connection_data& data,
                                               int i);

private:
    std::vector<kvn_adl_adapter_record> read_adapters();
    void scan_gpu(int adapter_index, kvn_edid_scan_node& gpu);
    void scan_device_port(int adapter_index, const kvn_adl_device_port& port, kvn_edid_scan_node& parent);
    void read_display_mode(int adapter_index, kvn_edid_item& item);

    kvn_adl_library& library_;
};
