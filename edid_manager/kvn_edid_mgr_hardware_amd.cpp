/*
 * Builds the connector tree by walking the display library from adapters to connectors and on
 * through multi-stream hubs. scan() takes one adapter per bus number, scan_gpu() checks that the
 * adapter supports EDID management, and scan_device_port() adds one node and calls itself for the
 * ports below it. Each connector or hub item keeps its adapter index and port address, and the
 * apply and reset methods use these to reach the same port later. Items from an old scan therefore
 * address the hardware as it was then.
 */
#include "kvn_edid_mgr_hardware_amd.h"

#include <cstdio>

#include "kvn_edid_adl_calls.h"

kvn_edid_mgr_hardware_amd::kvn_edid_mgr_hardware_amd(kvn_adl_library& library) : library_(library) {}

std::vector<kvn_adl_adapter_record> kvn_edid_mgr_hardware_amd::read_adapters() {
    int count = library_.adapter_count();
    // A negative count is reported and then treated as zero, so a scan gives an empty tree instead
    // of failing.
    if (count < 0) {
        std::fputs("Cannot get the number of adapters!\n", stdout);
        std::fflush(stdout);
        std::fputs("Cannot get the number of adapters!\n", stderr);
        count = 0;
    }
    if (count == 0) return {};
    return library_.adapter_records(count);
}

kvn_edid_scan_result kvn_edid_mgr_hardware_amd::scan() {
    kvn_edid_scan_result result;
    // One GPU is listed under several adapter indices sharing its bus number.
    std::set<int> handled_buses;
    for (const kvn_adl_adapter_record& adapter : read_adapters()) {
        // If indices 0, 1 and 2 have bus numbers 3, 3 and 5, the scan yields two GPUs, from
        // indices 0 and 2.
        if (handled_buses.count(adapter.bus_number)) continue;
        kvn_edid_scan_node gpu;
        gpu.item = std::make_unique<kvn_edid_item>();
        gpu.item->edid_type = kvn_edid_type_gpu;
        gpu.item->connection_state = {0, 0, 0};
        gpu.item->name = adapter.adapter_name;
        scan_gpu(adapter.adapter_index, gpu);
        handled_buses.insert(adapter.bus_number);
        result.push_back(std::move(gpu));
    }
    return result;
}

void kvn_edid_mgr_hardware_amd::scan_gpu(int adapter_index, kvn_edid_scan_node& gpu) {
    int supported = 0;
    // The call must succeed and also report support. Otherwise the GPU still appears in the tree,
    // but without connectors.
    if (library_.edid_management_caps(adapter_index, supported) != 0 || supported != 1) return;
    kvn_adl_adapter_caps caps;
    if (library_.adapter_caps(adapter_index, caps) != 0 || caps.connector_count <= 0) return;
    kvn_adl_board_layout layout;
    library_.board_layout(adapter_index, layout);
    for (int k = 0; k < layout.connector_count; ++k) {
        kvn_adl_device_port port;
        port.connector_index = k;
        // A link count of 1 addresses the connector itself; each hub level below adds one.
        port.link_count = 1;
        scan_device_port(adapter_index, port, gpu);
    }
}

std::string kvn_edid_mgr_hardware_amd::port_name(bool branch, const kvn_adl_device_port& port) {
    std::string name = branch ? "MST " : "Connector ";
    name += std::to_string(port.connector_index);
    // Starts at 1 because the first link is the connector, already named by its index. Connector 0
    // with three links and the addresses 2 and 8 in slots 1 and 2 gives "MST 0.2.8" for a hub. The
    // second bound keeps the index inside the address array.
    for (int i = 1; i < port.link_count && i < kvn_adl_max_mst_links; ++i)
        name += "." + std::to_string(port.relative_address[static_cast<std::size_t>(i)]);
    return name;
}

// Extends the hub's address by one link. The hub must have fewer than kvn_adl_max_mst_links links,
// since its link count is the array index written here; scan_device_port() checks this before
// calling.
kvn_adl_device_port kvn_edid_mgr_hardware_amd::downstream_port(const kvn_adl_device_port& hub,
                                                               const kvn_adl_connection_data& data, int i) {
    kvn_adl_device_port port = hub;
    port.link_count = hub.link_count + 1;
    int number = i + 1;
    const bool last = i == data.downstream_ports - 1;
    // Ports are numbered from 1, but the last may be port 8 instead. With three ports and active
    // connections 0x83, i = 2 finds bit 2 clear and bit 7 set and gets number 8; with 0x87 bit 2
    // is set and it gets 3.
    if (last && !(data.active_connections & (1 << i)) && (data.active_connections & 0x80)) number = 8;
    port.relative_address[static_cast<std::size_t>(hub.link_count)] = static_cast<std::uint8_t>(number);
    return port;
}

void kvn_edid_mgr_hardware_amd::scan_device_port(int adapter_index, const kvn_adl_device_port& port,
                                                 kvn_edid_scan_node& parent) {
    kvn_edid_scan_node node;
    node.item = std::make_unique<kvn_edid_item>();
    kvn_edid_item& item = *node.item;
    library_.connection_data_get(adapter_index, port, kvn_adl_query_current_data, item.connection_data);
    const bool branch = item.connection_data.connection_type == kvn_adl_connection_type_mst;
    item.edid_type = branch ? kvn_edid_type_mst : kvn_edid_type_connector;
    item.name = port_name(branch, port);
    item.adapter_index = adapter_index;
    item.device_port = port;
    // A record the library never filled would overrun the EDID array.
    if (item.connection_data.edid_size < 0 || item.connection_data.edid_size > kvn_adl_edid_capacity)
        item.connection_data.edid_size = 0;
    library_.supported_connections_get(adapter_index, port, item.supported_connections);
    // Preset to -1, meaning no display, so a query that fails without writing the state does not
    // look like display 0.
    item.connection_state = {0, 0, -1};
    library_.connection_state_get(adapter_index, port, item.connection_state);
    if (item.connection_state.display_index != -1) read_display_mode(adapter_index, item);
    // Moving the node leaves the item where it is on the heap. The recursion below appends to
    // added.children and not to parent.children, so the reference taken next stays valid
    // throughout the loop.
    parent.children.push_back(std::move(node));
    kvn_edid_scan_node& added = parent.children.back();
    const kvn_adl_connection_data& data = added.item->connection_data;
    // The relative address holds no more links: a deeper hub shows no ports.
    if (port.link_count >= kvn_adl_max_mst_links) return;
    // Depth is bounded by the link check above, as each level adds one link. A connector that
    // reports no downstream ports ends the recursion here.
    for (int i = 0; i < data.downstream_ports; ++i)
        scan_device_port(adapter_index, downstream_port(port, data, i), added);
}

void kvn_edid_mgr_hardware_amd::read_display_mode(int adapter_index, kvn_edid_item& item) {
    std::vector<kvn_adl_display_record> displays;
    if (library_.display_info_get(adapter_index, displays, 0) != 0) return;
    for (const kvn_adl_display_record& display : displays) {
        // The list can hold displays that are not mapped to the desktop; these are passed over
        // before the index is compared.
        if (!(display.info_value & kvn_adl_display_mapped)) continue;
        if (display.logical_display_index != item.connection_state.display_index) continue;
        std::vector<kvn_adl_display_mode> modes;
        // Asks with the logical adapter index from the display record, which may differ from the
        // index being scanned.
        library_.display_modes_get(display.logical_adapter_index, display.logical_display_index, modes);
        item.display_mode_count = static_cast<int>(modes.size());
        // Keeps the first mode but counts them all; a count of 0 tells readers that display_mode
        // was not filled.
        if (!modes.empty()) item.display_mode = modes.front();
    }
}

std::string kvn_edid_mgr_hardware_amd::probe() { return "AMD Adapter found"; }

void kvn_edid_mgr_hardware_amd::apply_edid_to_items(const kvn_edid_item& source,
                                                    const std::vector<const kvn_edid_item*>& targets) {
    // A failure on one target does not stop the rest.
    for (const kvn_edid_item* target : targets)
        ApplyConnectionData(library_, source.connection_data, target->adapter_index, target->device_port);
}

int kvn_edid_mgr_hardware_amd::apply_edid_to_item(const kvn_edid_item& source, const kvn_edid_item& target) {
    return ApplyConnectionData(library_, source.connection_data, target.adapter_index, target.device_port);
}

void kvn_edid_mgr_hardware_amd::reset_edid(const kvn_edid_item& item) {
    library_.connection_data_remove(item.adapter_index, item.device_port);
}
