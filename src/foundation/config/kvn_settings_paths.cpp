/*
 * Builds section paths and keys for settings that depend on a name or an index. The builders glue
 * fixed text to their argument through join and return a new string, so they share no state and
 * may be called in any order. Media file, live device and area names pass through
 * sanitize_config_key first; the other names go in exactly as given. Indexes are written in
 * decimal without a range check.
 */
#include "foundation/config/kvn_settings_paths.h"

#include "foundation/config/kvn_config.h"

namespace kvn_settings {
namespace {

// Reserves the full length once, then copies the pieces in order; an omitted third piece is empty
// and adds nothing. The result owns its text, so a piece may view a temporary such as a
// std::to_string result.
std::string join(std::string_view a, std::string_view b, std::string_view c = {}) {
    std::string text;
    text.reserve(a.size() + b.size() + c.size());
    text.append(a).append(b).append(c);
    return text;
}

}  // namespace

std::string dialog_position_section(std::string_view dialog_name) { return join("/dialog", dialog_name, "/"); }

std::string main_window_last_key(std::string_view key) { return join("last", key); }

std::string filedialog_key(std::string_view file_saving_name, std::string_view suffix) {
    return join(file_saving_name, suffix);
}

std::string filesaving_lastfile_section(std::string_view file_saving_name) {
    return join(filesaving_lastfile_root, file_saving_name);
}

std::string mru_showfile_key(int index) { return join("mru_showfile", std::to_string(index)); }

std::string abspath_key() { return join("abspath", "_x64"); }

std::string media_file_settings_section(std::string_view file_name) {
    return join(media_file_settings_root, sanitize_config_key(file_name));
}

std::string live_device_section(std::string_view device_name) {
    return join(live_device_root, sanitize_config_key(device_name));
}

std::string text_colour_section(std::string_view colour_name) { return join("/media/text/", colour_name); }

std::string audiocontrol_section(int channel) { return join("/render/audiocontrol_", std::to_string(channel)); }

std::string divider_section(std::string_view splitter_name) { return join("/dividers/", splitter_name); }

std::string navigable_area_section(std::string_view area_name) {
    return join("/windows/misc/draggeablearea_navigatable/", sanitize_config_key(area_name));
}

std::string bitmask_tool_section(int tool_index) {
    return join("/keystone/bitmask/tool_", std::to_string(tool_index), "/");
}

std::string ptz_preset_section(int preset_index) {
    return join("/windows/misc/playlistgrid/plitemdefault/ptz_preset_", std::to_string(preset_index), "/");
}

std::string stored_colour_key(int index) { return join("stored_color_", std::to_string(index)); }

// No slash separates the name from "mappings/": "midi" gives "/midimappings/".
std::string receiver_mapping_section(std::string_view receiver_name) { return join("/", receiver_name, "mappings/"); }

// The mapping section already ends in a slash, so "midi" with 2 gives "/midimappings/config2".
std::string receiver_config_section(std::string_view receiver_name, int config_number) {
    return join(receiver_mapping_section(receiver_name), "config", std::to_string(config_number));
}

std::string receiver_io_map_section(std::string_view receiver_name) { return join("/io/", receiver_name); }

}  // namespace kvn_settings
