/*
 * Resolves per-user folders from the environment on each call, and creates folders on request. The
 * XDG lookups share one helper that falls back to a path below the home folder, and the
 * application's own folders build on their results. Looking a path up creates nothing.
 */
#include "platform/kvn_user_folders.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <vector>

namespace fs = std::filesystem;

namespace {

fs::path xdg_folder(const char* variable, const char* fallback_below_home) {
    const char* value = std::getenv(variable);
    // The XDG rules ignore relative paths in these variables.
    if (value && *value == '/') return fs::path(value);
    return kvn_user_folders::home() / fallback_below_home;
}

}  // namespace

fs::path kvn_user_folders::home() {
    // An empty HOME counts as unset; the password entry comes next, the temporary folder last.
    if (const char* value = std::getenv("HOME"); value && *value) return fs::path(value);
    if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir) return fs::path(pw->pw_dir);
    return fs::temp_directory_path();
}

fs::path kvn_user_folders::config_home() { return xdg_folder("XDG_CONFIG_HOME", ".config"); }

fs::path kvn_user_folders::cache_home() { return xdg_folder("XDG_CACHE_HOME", ".cache"); }

fs::path kvn_user_folders::data_home() { return xdg_folder("XDG_DATA_HOME", ".local/share"); }

fs::path kvn_user_folders::user_data_folder() { return config_home() / application_name; }

fs::path kvn_user_folders::local_data_folder() { return cache_home() / application_name; }

bool kvn_user_folders::create_private(const fs::path& folder) {
    std::vector<fs::path> missing;
    // Collects the deepest folder first: for /a/b/c with only /a present, /a/b/c and then /a/b.
    // Creation therefore runs in reverse.
    for (fs::path p = folder; !p.empty() && !fs::exists(p); p = p.parent_path()) {
        missing.push_back(p);
        // A root is its own parent, so the walk could not end there otherwise.
        if (p == p.parent_path()) break;
    }
    for (auto it = missing.rbegin(); it != missing.rend(); ++it) {
        // Another process may have created the folder since the check, so EEXIST is no failure.
        if (::mkdir(it->c_str(), 0700) != 0 && errno != EEXIST) return false;
    }
    return fs::is_directory(folder);
}
