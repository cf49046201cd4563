// The .display file: a saved display layout, all integers little-endian,
// no header: path count P, P path records of 72 bytes, mode count M, M mode
// records of 64 bytes, as the display-configuration functions report them.
//
// Reading is defensive: a file too short to hold a count reads that count
// as 0; a count whose records would run past the end of the file refuses
// the whole file before anything is allocated.
#pragma once
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/display/kvn_display_config_api.h"

struct kvn_display_layout {
    std::vector<kvn_display_config_path> paths;
    std::vector<kvn_display_config_mode> modes;
};

std::string encode_display_layout(const kvn_display_layout& layout);
// The layout, or nothing when a count runs past the end of the bytes.
std::optional<kvn_display_layout> decode_display_layout(const std::string& bytes);

// Takes the current adapter ids from the current paths into the stored
// paths and modes (matched by source and target ids).
void remap_display_layout(kvn_display_layout& stored, const std::vector<kvn_display_config_path>& current);

// Finds the platform's display-configuration functions: 1 when all five
// are there, else 0.
int LoadDisplayConfigApi(kvn_display_config_api& api);

// Saves the active layout: 0, -1 when the file cannot be written, else the
// query's error code (then no file is touched).
long SaveDisplayConfigFile(kvn_display_config_api& api, const std::filesystem::path& path);
// Applies a saved layout: 0, -1 when the file cannot be read, else the
// error code of the query or of the set.
long ApplyDisplayConfigFile(kvn_display_config_api& api, const std::filesystem::path& path);
