// Display-configuration functions answering from the current paths and
// modes of the test's choice (the query copies them, active-only queries
// included) and recording every set with its flags.
#pragma once
#include <vector>

#include "platform/display/kvn_display_config_api.h"

namespace kvn_test {

// Answers display-configuration calls from lists held in memory, so code that reads and applies a
// layout can run without changing a real display. The size and query calls both report from the
// lists the test filled, while a set only goes into a log. Nothing set flows back, so a later
// query still returns what the test put in.
class fake_display_config_api : public kvn_display_config_api {
public:
    bool loads = true;
    std::vector<kvn_display_config_path> paths;
    std::vector<kvn_display_config_mode> modes;
    long query_result = 0;
    long set_result = 0;
    std::vector<std::uint32_t> query_flags;
    struct set_call {
        std::vector<kvn_display_config_path> paths;
        std::vector<kvn_display_config_mode> modes;
        std::uint32_t flags;
    };
    std::vector<set_call> sets;

    bool load() override { return loads; }
    // Returns 0 even when query_result is set, so that failure shows only in the query itself.
    long buffer_sizes(std::uint32_t, std::uint32_t& path_count, std::uint32_t& mode_count) override {
        path_count = static_cast<std::uint32_t>(paths.size());
        mode_count = static_cast<std::uint32_t>(modes.size());
        return 0;
    }
    long query(std::uint32_t flags, std::uint32_t& path_count, std::vector<kvn_display_config_path>& path_list,
               std::uint32_t& mode_count, std::vector<kvn_display_config_mode>& mode_list) override {
        query_flags.push_back(flags);
        // A failing query has its flags logged but leaves the caller's counts and lists untouched.
        if (query_result != 0) return query_result;
        path_list = paths;
        mode_list = modes;
        path_count = static_cast<std::uint32_t>(paths.size());
        mode_count = static_cast<std::uint32_t>(modes.size());
        return 0;
    }
    long set(const std::vector<kvn_display_config_path>& path_list,
             const std::vector<kvn_display_config_mode>& mode_list, std::uint32_t flags) override {
        // Logged even when set_result reports a failure.
        sets.push_back({path_list, mode_list, flags});
        return set_result;
    }
};

}  // namespace kvn_test
