/*
 * Lists and deletes frame cache files below one root folder, reading the disk anew on each call.
 * Listing and deleting share a recursive walk that gathers plain folders and cache files; the
 * listing then sorts them and assigns each file to its parent folder, while deleting first checks
 * by canonical path that the target belongs to the root. Disk errors are taken as error codes, so
 * they shorten a result instead of throwing.
 */
#include "dialogs/kvn_cache_folder.h"

#include <algorithm>
#include <system_error>

namespace fs = std::filesystem;

namespace {

// symlink_status looks at the link itself, so a link to a folder is not a directory here. A
// missing or unreadable path gives false too.
bool cache_is_plain_directory(const fs::path& path) {
    std::error_code error;
    return fs::symlink_status(path, error).type() == fs::file_type::directory;
}

bool cache_is_plain_file(const fs::path& path) {
    std::error_code error;
    return fs::symlink_status(path, error).type() == fs::file_type::regular;
}

// Every plain folder and cache file below folder, without following links.
void cache_walk(const fs::path& folder, std::vector<fs::path>& folders, std::vector<fs::path>& files) {
    std::error_code error;
    fs::recursive_directory_iterator it(folder, fs::directory_options::skip_permission_denied, error);
    if (error) return;
    for (const fs::recursive_directory_iterator end; it != end; it.increment(error)) {
        // An error ends the walk but keeps what was gathered so far.
        if (error) break;
        const fs::path& path = it->path();
        if (cache_is_plain_directory(path)) {
            folders.push_back(path);
        } else if (cache_is_plain_file(path) && kvn_cache_folder::is_cache_file_name(path)) {
            files.push_back(path);
        }
    }
}

}  // namespace

bool kvn_cache_folder::is_cache_file_name(const fs::path& path) { return path.extension() == ".kvc"; }

std::vector<kvn_cache_folder::folder_entry> kvn_cache_folder::list() const {
    std::vector<folder_entry> entries;
    if (!cache_is_plain_directory(root_)) return entries;
    std::vector<fs::path> folders;
    std::vector<fs::path> files;
    cache_walk(root_, folders, files);
    std::sort(folders.begin(), folders.end());
    std::sort(files.begin(), files.end());
    // The root must be the first entry: a file whose parent folder is not in the list falls back
    // to entries.front().
    entries.push_back({root_, {}});
    for (const fs::path& folder : folders) entries.push_back({folder, {}});
    for (const fs::path& file : files) {
        const fs::path parent = file.parent_path();
        auto owner =
            std::find_if(entries.begin(), entries.end(), [&](const folder_entry& e) { return e.folder == parent; });
        (owner == entries.end() ? entries.front() : *owner).files.push_back(file);
    }
    return entries;
}

bool kvn_cache_folder::lies_under_root(const fs::path& path) const {
    std::error_code error;
    // canonical needs an existing path, so a missing root gives false and nothing is deleted.
    const fs::path root = fs::canonical(root_, error);
    if (error) return false;
    const fs::path target = fs::weakly_canonical(path, error);
    if (error) return false;
    auto r = root.begin();
    auto t = target.begin();
    // Compares whole path components. With the root /a/cache, /a/cache/x matches, but /a/cache2
    // does not, although its text begins the same.
    for (; r != root.end(); ++r, ++t) {
        if (t == target.end() || *r != *t) return false;
    }
    return true;
}

int kvn_cache_folder::delete_path(const fs::path& path) const {
    // A link is judged by where it points, and links are never deleted.
    if (!lies_under_root(path)) return 0;
    std::error_code error;
    if (cache_is_plain_file(path)) {
        if (!is_cache_file_name(path)) return 0;
        return fs::remove(path, error) ? 1 : 0;
    }
    if (!cache_is_plain_directory(path)) return 0;
    std::vector<fs::path> folders;
    std::vector<fs::path> files;
    cache_walk(path, folders, files);
    int deleted = 0;
    // The files are deleted only after the walk has ended, so the iterator does not run over a
    // folder that is changing.
    for (const fs::path& file : files) {
        if (fs::remove(file, error)) ++deleted;
    }
    // Compares the folders themselves, not their spelling, so the root is recognised under another
    // form of its path.
    if (fs::equivalent(path, root_, error)) return deleted;
    // fs::remove takes an empty folder only.
    fs::remove(path, error);
    return deleted;
}
