// A display library answering from records, for the output-window set-up
// and the EDID manager. Loads the files in loadable, lacks the entry points
// in missing_entry_points, and can fail creation (context_result) and the
// adapter count (adapter_count_result). Connector calls answer from the
// per-adapter capabilities and per-port fixtures (keyed by port_key) and
// are noted, with their arguments, in calls.
#pragma once
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/display/kvn_adl_library.h"

namespace kvn_test {

// A test fills the public fields, hands the object to the code under test and then reads what was
// recorded. Loading and context creation have records of their own, load_attempts and
// contexts_created; the adapter count and the calls from edid_management_caps() on go into calls
// as text, in the order made. A result of 0 means success throughout.
class fake_adl_library : public kvn_adl_library {
public:
    std::set<std::string> loadable{"atiadlxx.dll"};
    std::set<std::string> missing_entry_points;
    int context_result = 0;
    int adapter_count_result = 0;  // non-zero: the count fails
    std::vector<kvn_adl_adapter_record> adapters;
    std::set<int> inactive;                                       // adapter indexes
    std::map<int, std::vector<kvn_adl_display_record>> displays;  // by adapter index
    std::vector<std::string> load_attempts;
    int contexts_created = 0;

    // The EDID capabilities of a GPU, by the adapter index asked.
    struct gpu_caps {
        // The defaults describe a GPU that supports EDID management but reports no connectors,
        // which is also what an adapter without an entry in caps answers.
        int edid_result = 0;
        int edid_supported = 1;
        int x2_result = 0;
        int x2_connectors = 0;
        int layout_connectors = 0;
    };
    std::map<int, gpu_caps> caps;
    // What a port answers; ports without a fixture answer zero records and
    // a failing result.
    struct port_fixture {
        kvn_adl_connection_data data;
        kvn_adl_connection_state state{0, 0, -1};
    };
    // Build the keys with port_key(), since the lookups compare the exact text.
    std::map<std::string, port_fixture> ports;
    std::map<std::pair<int, int>, std::vector<kvn_adl_display_mode>> modes;  // by (adapter, display index)
    int connection_data_set_result = 0;
    int emulation_mode_set_result = 0;
    int persistence_current = 1;
    int persistence_get_result = 0;
    int persistence_set_result = 0;
    std::vector<std::string> calls;

    // "adapter:connector.port.port" of a port.
    static std::string port_key(int adapter_index, const kvn_adl_device_port& port) {
        // The chain is written from its second link on: connector 2 on adapter 0 gives "0:2" with
        // a link count of 1, and "0:2.1.3" with a link count of 3 and relative addresses 1 and 3
        // at positions 1 and 2.
        std::string key = std::to_string(adapter_index) + ":" + std::to_string(port.connector_index);
        // The second bound keeps the index inside the address array when link_count is larger than
        // the array.
        for (int i = 1; i < port.link_count && i < kvn_adl_max_mst_links; ++i)
            key += "." + std::to_string(port.relative_address[static_cast<std::size_t>(i)]);
        return key;
    }

    // An active adapter with one connected and mapped display of its own.
    void add_adapter(int index, int bus, const std::string& name, int mapped_displays = 1) {
        // The same name fills both text fields of the record. Display indexes start at ten times
        // the adapter index, so adapter 2 with two displays gets 20 and 21; more than ten displays
        // would run into the numbers of adapter 3.
        adapters.push_back({index, bus, name, name});
        for (int i = 0; i < mapped_displays; ++i)
            displays[index].push_back({index * 10 + i, index, kvn_adl_display_connected | kvn_adl_display_mapped});
    }

    bool load(const std::string& file_name) override {
        load_attempts.push_back(file_name);
        // Loading sticks: once one file has loaded, a later attempt with an unknown name still
        // returns true.
        if (loadable.count(file_name)) loaded_ = true;
        return loaded_;
    }
    bool is_loaded() const override { return loaded_; }
    bool has_entry_point(const std::string& name) const override { return !missing_entry_points.count(name); }
    int create_context() override {
        ++contexts_created;
        return context_result;
    }
    int adapter_count() override {
        calls.push_back("NumberOfAdapters_Get");
        // Whatever non-zero value the test chose, the caller sees -1.
        return adapter_count_result != 0 ? -1 : static_cast<int>(adapters.size());
    }
    std::vector<kvn_adl_adapter_record> adapter_records(int count) override {
        // count must lie between 0 and the number of adapters, as the range is cut straight from
        // the vector.
        return std::vector<kvn_adl_adapter_record>(adapters.begin(), adapters.begin() + count);
    }
    bool is_adapter_active(int adapter_index) override { return !inactive.count(adapter_index); }
    // The lookup adds an empty list for an unknown adapter, so such an adapter simply has no
    // displays.
    std::vector<kvn_adl_display_record> displays_of(int adapter_index) override { return displays[adapter_index]; }

    int edid_management_caps(int adapter_index, int& supported) override {
        calls.push_back("EDIDManagement_Caps " + std::to_string(adapter_index));
        const gpu_caps& c = caps[adapter_index];
        // On failure the caller's value is left alone, so a test can tell whether the caller
        // checks the result first.
        if (c.edid_result == 0) supported = c.edid_supported;
        return c.edid_result;
    }
    int adapter_caps(int adapter_index, kvn_adl_adapter_caps& record) override {
        calls.push_back("AdapterX2_Caps " + std::to_string(adapter_index));
        const gpu_caps& c = caps[adapter_index];
        if (c.x2_result == 0) record.connector_count = c.x2_connectors;
        return c.x2_result;
    }
    int board_layout(int adapter_index, kvn_adl_board_layout& layout) override {
        calls.push_back("BoardLayout_Get " + std::to_string(adapter_index));
        // This call can't be made to fail; an adapter not set up reports 0 connectors.
        layout.connector_count = caps[adapter_index].layout_connectors;
        return 0;
    }
    int connection_data_get(int adapter_index, const kvn_adl_device_port& port, int query_type,
                            kvn_adl_connection_data& data) override {
        const std::string key = port_key(adapter_index, port);
        calls.push_back("ConnectionData_Get " + key + " " + std::to_string(query_type));
        const auto it = ports.find(key);
        // Returns before writing, so the caller's record keeps whatever it held.
        if (it == ports.end()) return -1;
        data = it->second.data;
        return 0;
    }
    int connection_data_set(int adapter_index, const kvn_adl_device_port& port,
                            const kvn_adl_connection_data& data) override {
        // Only the size of the EDID goes into the text; the full record is kept in applied, even
        // when the set is made to fail.
        calls.push_back("ConnectionData_Set " + port_key(adapter_index, port) + " " + std::to_string(data.edid_size));
        applied.push_back(data);
        return connection_data_set_result;
    }
    int connection_data_remove(int adapter_index, const kvn_adl_device_port& port) override {
        // Noted only: the fixture in ports stays, so a later get still answers its data.
        calls.push_back("ConnectionData_Remove " + port_key(adapter_index, port));
        return 0;
    }
    int supported_connections_get(int adapter_index, const kvn_adl_device_port& port,
                                  kvn_adl_supported_connections&) override {
        calls.push_back("SupportedConnections_Get " + port_key(adapter_index, port));
        return 0;
    }
    int connection_state_get(int adapter_index, const kvn_adl_device_port& port,
                             kvn_adl_connection_state& state) override {
        const std::string key = port_key(adapter_index, port);
        calls.push_back("ConnectionState_Get " + key);
        const auto it = ports.find(key);
        if (it == ports.end()) return -1;
        state = it->second.state;
        return 0;
    }
    int emulation_mode_set(int adapter_index, const kvn_adl_device_port& port, int mode) override {
        calls.push_back("EmulationMode_Set " + port_key(adapter_index, port) + " " + std::to_string(mode));
        return emulation_mode_set_result;
    }
    int display_info_get(int adapter_index, std::vector<kvn_adl_display_record>& list, int force_detect) override {
        calls.push_back("DisplayInfo_Get " + std::to_string(adapter_index) + " " + std::to_string(force_detect));
        // force_detect is noted but doesn't change the answer.
        list = displays[adapter_index];
        return 0;
    }
    int display_modes_get(int adapter_index, int display_index, std::vector<kvn_adl_display_mode>& list) override {
        calls.push_back("Display_Modes_Get " + std::to_string(adapter_index) + " " + std::to_string(display_index));
        list = modes[{adapter_index, display_index}];
        return 0;
    }
    int global_edid_persistence_get(int& current, int& default_value) override {
        // Notes the values passed in, before current is overwritten, so a test can see what the
        // caller had put there. default_value is never written.
        calls.push_back("GlobalEDIDPersistence_Get " + std::to_string(current) + " " + std::to_string(default_value));
        if (persistence_get_result == 0) current = persistence_current;
        return persistence_get_result;
    }
    int global_edid_persistence_set(int state) override {
        // Doesn't change persistence_current: a get after the set still reports the value the test
        // chose.
        calls.push_back("GlobalEDIDPersistence_Set " + std::to_string(state));
        return persistence_set_result;
    }

    // The connection data handed to connection_data_set, in order.
    std::vector<kvn_adl_connection_data> applied;

private:
    // Set by load() and never cleared, so a test that needs an unloaded library takes a new
    // object.
    bool loaded_ = false;
};

}  // namespace kvn_test
