// The display library of a system that has none: no library file loads, so
// its caller sees "not available" and goes on without it.
#pragma once
#include "platform/display/kvn_adl_library.h"

// Answers each call of the library interface at once with a fixed failure or an empty result, and
// keeps no state.
class kvn_adl_null_library : public kvn_adl_library {
public:
    bool load(const std::string&) override { return false; }
    bool is_loaded() const override { return false; }
    bool has_entry_point(const std::string&) const override { return false; }
    // Nonzero, since 0 would tell the caller that a context exists.
    int create_context() override { return -1; }
    // 0 reads as "no adapters"; a value below 0 would mean that the library failed.
    int adapter_count() override { return 0; }
    // Empty whatever count is asked for, so callers must go by the size of the result.
    std::vector<kvn_adl_adapter_record> adapter_records(int) override { return {}; }
    bool is_adapter_active(int) override { return false; }
    std::vector<kvn_adl_display_record> displays_of(int) override { return {}; }
    // Like the connector calls below, leaves its out-parameter as the caller passed it, so the
    // result has to be checked before the value is used.
    int edid_management_caps(int, int&) override { return unavailable; }
    int adapter_caps(int, kvn_adl_adapter_caps&) override { return unavailable; }
    int board_layout(int, kvn_adl_board_layout&) override { return unavailable; }
    int connection_data_get(int, const kvn_adl_device_port&, int, kvn_adl_connection_data&) override {
        return unavailable;
    }
    int connection_data_set(int, const kvn_adl_device_port&, const kvn_adl_connection_data&) override {
        return unavailable;
    }
    int connection_data_remove(int, const kvn_adl_device_port&) override { return unavailable; }
    int supported_connections_get(int, const kvn_adl_device_port&, kvn_adl_supported_connections&) override {
        return unavailable;
    }
    int connection_state_get(int, const kvn_adl_device_port&, kvn_adl_connection_state&) override {
        return unavailable;
    }
    int emulation_mode_set(int, const kvn_adl_device_port&, int) override { return unavailable; }
    int display_info_get(int, std::vector<kvn_adl_display_record>&, int) override { return unavailable; }
    int display_modes_get(int, int, std::vector<kvn_adl_display_mode>&) override { return unavailable; }
    int global_edid_persistence_get(int&, int&) override { return unavailable; }
    int global_edid_persistence_set(int) override { return unavailable; }

private:
    // Differs from 0, success, and from 2, which global_edid_persistence_set uses for a change
    // that still needs a mode change.
    static constexpr int unavailable = -1;
};
