// The platform's display-configuration functions: which display sources
// drive which targets, with which modes. A path joins one source to one
// target; a mode record describes a source mode, a target mode or a desktop
// image. Both records keep the platform's packed little-endian layout (72
// and 64 bytes), so that a saved layout is the platform's own bytes.
//
// Backends: kvn_display_config_null_api (this system has no such functions:
// loading them fails) and, in tests, a fake holding current paths and modes.
// Callers: the EDID manager tool, GUI thread only.
#pragma once
#include <array>
#include <cstdint>
#include <vector>

struct kvn_display_config_path {
    std::uint32_t source_adapter_low = 0;
    std::int32_t source_adapter_high = 0;
    std::uint32_t source_id = 0;
    std::uint32_t source_mode_index = 0;
    std::uint32_t source_status_flags = 0;
    std::uint32_t target_adapter_low = 0;
    std::int32_t target_adapter_high = 0;
    std::uint32_t target_id = 0;
    std::uint32_t target_mode_index = 0;
    std::uint32_t output_technology = 0;
    std::uint32_t rotation = 0;
    std::uint32_t scaling = 0;
    std::uint32_t refresh_numerator = 0;
    std::uint32_t refresh_denominator = 0;
    std::uint32_t scan_line_ordering = 0;
    std::uint32_t target_available = 0;
    std::uint32_t target_status_flags = 0;
    std::uint32_t path_flags = 0;
};
static_assert(sizeof(kvn_display_config_path) == 72, "a path record is 72 bytes");

inline constexpr std::uint32_t kvn_display_mode_source = 1;
inline constexpr std::uint32_t kvn_display_mode_target = 2;
inline constexpr std::uint32_t kvn_display_mode_desktop_image = 3;

struct kvn_display_config_mode {
    std::uint32_t info_type = 0;
    std::uint32_t id = 0;
    std::uint32_t adapter_low = 0;
    std::int32_t adapter_high = 0;
    std::array<std::uint32_t, 12> info{};  // the target mode, source mode or desktop image
};
static_assert(sizeof(kvn_display_config_mode) == 64, "a mode record is 64 bytes");

inline constexpr std::uint32_t kvn_query_all_paths = 1;
inline constexpr std::uint32_t kvn_query_only_active_paths = 2;
// Apply at once, use the supplied paths and modes, save to the display
// database, allow the system to adjust.
inline constexpr std::uint32_t kvn_set_supplied_config_flags = 0x6A0;

class kvn_display_config_api {
public:
    virtual ~kvn_display_config_api() = default;

    // Finds the five functions of the platform; false when any is missing.
    virtual bool load() = 0;
    // The counts a query with flags would fill; 0 on success.
    virtual long buffer_sizes(std::uint32_t flags, std::uint32_t& path_count, std::uint32_t& mode_count) = 0;
    // Fills at most paths.size() paths and modes.size() modes and sets the
    // counts to those filled; 0 on success, else the platform's error code.
    virtual long query(std::uint32_t flags, std::uint32_t& path_count, std::vector<kvn_display_config_path>& paths,
                       std::uint32_t& mode_count, std::vector<kvn_display_config_mode>& modes) = 0;
    // Applies paths and modes; 0 on success, else the platform's error code.
    virtual long set(const std::vector<kvn_display_config_path>& paths,
                     const std::vector<kvn_display_config_mode>& modes, std::uint32_t flags) = 0;
};
