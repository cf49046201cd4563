// Per-user folders on the XDG layout.
//   user data folder:  $XDG_CONFIG_HOME/KVN  (holds config/config.xml)
//   local data folder: $XDG_CACHE_HOME/KVN   (caches, dumps, thumbnails)
//   data home:         $XDG_DATA_HOME        (companion tools' data folders)
// Unset or relative XDG variables fall back to $HOME/.config, $HOME/.cache
// and $HOME/.local/share.
#pragma once
#include <filesystem>
#include <string_view>

class kvn_user_folders {
public:
    static constexpr std::string_view application_name = "KVN";

    static std::filesystem::path home();
    static std::filesystem::path config_home();
    static std::filesystem::path cache_home();
    static std::filesystem::path data_home();
    static std::filesystem::path user_data_folder();
    static std::filesystem::path local_data_folder();

    // Creates the folder and its missing parents; folders this call creates
    // get permissions 0700. True when the folder exists afterwards.
    static bool create_private(const std::filesystem::path& folder);
};
