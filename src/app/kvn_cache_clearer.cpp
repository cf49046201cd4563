#include "app/kvn_cache_clearer.h"

#include <iterator>
#include <system_error>
#include <vector>

#include "platform/kvn_user_folders.h"

namespace fs = std::filesystem;

namespace {

// The folder as the file system resolves it, "" when that fails.
fs::path resolved(const fs::path& folder) {
    std::error_code error;
    fs::path result = fs::weakly_canonical(folder, error);
    if (error) return {};
    result = result.lexically_normal();
    if (!result.has_filename() && result != result.root_path()) result = result.parent_path();  // "a/b/" -> "a/b"
    return result;
}

// True when inner is outer or lies below it (both resolved).
bool is_within(const fs::path& inner, const fs::path& outer) {
    auto inner_it = inner.begin();
    for (const fs::path& part : outer) {
        if (inner_it == inner.end() || *inner_it != part) return false;
        ++inner_it;
    }
    return true;
}

// Deletes what the folder holds, one level; returns the sub-folders that
// were not empty, for the walk to go on into.
std::vector<fs::path> clear_level(const fs::path& folder) {
    std::vector<fs::path> entries;
    std::error_code error;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
        entries.push_back(it->path());

    std::vector<fs::path> not_empty;
    for (const fs::path& entry : entries) {
        // The entry itself, not what a link points to.
        const fs::file_status status = fs::symlink_status(entry, error);
        if (error) continue;
        if (fs::is_directory(status)) {
            // Removing a folder works only when it is empty already.
            if (!fs::remove(entry, error)) not_empty.push_back(entry);
        } else {
            fs::remove(entry, error);  // a file, or a link as a link
        }
    }
    return not_empty;
}

}  // namespace

bool kvn_cache_root_refused(const fs::path& root) {
    // The walk deletes every file it meets, so it must only ever see the
    // cache folder: a root that is or holds the home folder ("/" does) or the
    // configuration folder would wipe the user's files or the program's
    // settings, and one inside the configuration folder would delete
    // settings as well. A relative root would depend on the working folder.
    if (root.empty() || root.is_relative()) return true;
    const fs::path folder = resolved(root);
    if (folder.empty()) return true;
    const fs::path configuration = resolved(kvn_user_folders::user_data_folder());
    const fs::path protected_folders[] = {resolved(kvn_user_folders::home()), resolved(kvn_user_folders::config_home()),
                                          configuration, folder.root_path()};
    for (const fs::path& kept : protected_folders) {
        if (!kept.empty() && is_within(kept, folder)) return true;
    }
    return !configuration.empty() && is_within(folder, configuration);
}

void kvn_clear_all_caches(const fs::path& root) {
    if (kvn_cache_root_refused(root)) return;
    std::vector<fs::path> pending{root};
    while (!pending.empty()) {
        const fs::path folder = std::move(pending.back());
        pending.pop_back();
        std::vector<fs::path> deeper = clear_level(folder);
        pending.insert(pending.end(), std::make_move_iterator(deeper.begin()), std::make_move_iterator(deeper.end()));
    }
}
