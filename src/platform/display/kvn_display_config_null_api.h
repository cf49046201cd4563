// The display-configuration functions of a system that has none: loading
// them fails, so the caller offers no display layouts.
#pragma once
#include "platform/display/kvn_display_config_api.h"

class kvn_display_config_null_api : public kvn_display_config_api {
public:
    bool load() override { return false; }
    long buffer_sizes(std::uint32_t, std::uint32_t& path_count, std::uint32_t& mode_count) override {
        path_count = 0;
        mode_count = 0;
        return not_supported;
    }
    long query(std::uint32_t, std::uint32_t& path_count, std::vector<kvn_display_config_path>&,
               std::uint32_t& mode_count, std::vector<kvn_display_config_mode>&) override {
        path_count = 0;
        mode_count = 0;
        return not_supported;
    }
    long set(const std::vector<kvn_display_config_path>&, const std::vector<kvn_display_config_mode>&,
             std::uint32_t) override {
        return not_supported;
    }

private:
    static constexpr long not_supported = 50;  // the platform's "not supported"
};
