// The graphics vendor's display library: loading one of its library files,
// finding its entry points by name, creating its context, reading its
// adapter and display records, and its connector (EDID emulation) calls.
//
// Backends: kvn_adl_null_library (this system has no such library: nothing
// loads) and, in tests, a fake that supplies adapter, display and connector
// records. Callers: the display library access of the output-window start-up
// and the EDID manager tool, each checking the entry points of its own list;
// GUI thread only, no member is called concurrently.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

// One adapter record, the fields the program uses.
struct kvn_adl_adapter_record {
    int adapter_index = 0;
    int bus_number = 0;        // PCI bus number
    std::string display_name;  // the adapter's display device name
    std::string adapter_name;  // the adapter's product name
};

// One entry of an adapter's display list.
struct kvn_adl_display_record {
    int logical_display_index = 0;
    int logical_adapter_index = 0;
    int info_value = 0;  // bits: kvn_adl_display_connected, kvn_adl_display_mapped
};

inline constexpr int kvn_adl_display_connected = 1 << 0;
inline constexpr int kvn_adl_display_mapped = 1 << 1;

// A connector, or a port behind a multi-stream hub: the connector index, the
// number of hub links and the port number taken on each link.
inline constexpr int kvn_adl_max_mst_links = 15;
struct kvn_adl_device_port {
    int connector_index = 0;
    int link_count = 0;
    std::array<std::uint8_t, kvn_adl_max_mst_links> relative_address{};
};

// What a connector presents: its connection type, the downstream ports of a
// hub with their active-connection mask, and the EDID bytes.
inline constexpr int kvn_adl_edid_capacity = 1024;
inline constexpr int kvn_adl_connection_type_mst = 11;
inline constexpr int kvn_adl_query_current_data = 2;
struct kvn_adl_connection_data {
    int connection_type = 0;
    int downstream_ports = 0;
    int active_connections = 0;  // bit i: port i + 1 active; bit 7: the last port is port 8
    int edid_size = 0;
    std::array<std::uint8_t, kvn_adl_edid_capacity> edid{};
};

// Emulation state of a connector. Modes: 0 off, 1 when a display is
// connected, 2 when it is disconnected, 3 always.
inline constexpr int kvn_adl_status_real_display = 1;
inline constexpr int kvn_adl_status_emulated_display = 4;
inline constexpr int kvn_adl_status_last_active_display = 8;
inline constexpr int kvn_adl_emulation_always = 3;
struct kvn_adl_connection_state {
    int emulation_status = 0;
    int emulation_mode = 0;
    int display_index = -1;  // -1: no display mapped
};

struct kvn_adl_supported_connections {
    int supported_connections = 0;
    int properties = 0;
};

struct kvn_adl_display_mode {
    int x_position = 0;
    int y_position = 0;
    int x_resolution = 0;
    int y_resolution = 0;
    int colour_depth = 0;
    float refresh_rate = 0.0f;
};

// The extended capabilities of an adapter, the field the tool reads.
struct kvn_adl_adapter_caps {
    int connector_count = 0;
};

// The board layout of an adapter, the fields the tool reads.
struct kvn_adl_board_layout {
    int valid_flags = 0;
    int slot_count = 0;
    int connector_count = 0;
};

class kvn_adl_library {
public:
    virtual ~kvn_adl_library() = default;

    // Loads the library file of that name; false when it cannot be loaded.
    // Once one load succeeded, is_loaded() stays true.
    virtual bool load(const std::string& file_name) = 0;
    virtual bool is_loaded() const = 0;
    // True when the loaded library has the named entry point.
    virtual bool has_entry_point(const std::string& name) const = 0;
    // Creates the library's context; 0 on success, as the library answers.
    virtual int create_context() = 0;
    // The number of adapter records (0: none; below 0: the library failed).
    virtual int adapter_count() = 0;
    // count zeroed records filled by the library.
    virtual std::vector<kvn_adl_adapter_record> adapter_records(int count) = 0;
    virtual bool is_adapter_active(int adapter_index) = 0;
    // The displays the library lists for the adapter (empty on failure).
    virtual std::vector<kvn_adl_display_record> displays_of(int adapter_index) = 0;

    // Connector calls. Each returns the library's result, 0 on success, and
    // fills its out-records only as the library answers.
    virtual int edid_management_caps(int adapter_index, int& supported) = 0;
    virtual int adapter_caps(int adapter_index, kvn_adl_adapter_caps& caps) = 0;
    virtual int board_layout(int adapter_index, kvn_adl_board_layout& layout) = 0;
    virtual int connection_data_get(int adapter_index, const kvn_adl_device_port& port, int query_type,
                                    kvn_adl_connection_data& data) = 0;
    virtual int connection_data_set(int adapter_index, const kvn_adl_device_port& port,
                                    const kvn_adl_connection_data& data) = 0;
    virtual int connection_data_remove(int adapter_index, const kvn_adl_device_port& port) = 0;
    virtual int supported_connections_get(int adapter_index, const kvn_adl_device_port& port,
                                          kvn_adl_supported_connections& connections) = 0;
    virtual int connection_state_get(int adapter_index, const kvn_adl_device_port& port,
                                     kvn_adl_connection_state& state) = 0;
    virtual int emulation_mode_set(int adapter_index, const kvn_adl_device_port& port, int mode) = 0;
    // The display list of the adapter with its result (force_detect 0: none).
    virtual int display_info_get(int adapter_index, std::vector<kvn_adl_display_record>& displays,
                                 int force_detect) = 0;
    virtual int display_modes_get(int adapter_index, int display_index, std::vector<kvn_adl_display_mode>& modes) = 0;
    // The driver's switch that keeps emulated EDIDs over restarts. Set
    // answers 2 when the change needs a display mode change to take effect.
    virtual int global_edid_persistence_get(int& current, int& default_value) = 0;
    virtual int global_edid_persistence_set(int state) = 0;
};
