// kvn_cache_folder: the frame cache files ("*.kvc") below an absolute cache
// folder, as the cache settings dialog lists and deletes them. Symbolic
// links are neither followed nor listed, and nothing outside the cache
// folder is ever deleted.
//
// Any thread; the caller keeps others from changing the folder meanwhile.
#pragma once
#include <filesystem>
#include <vector>

class kvn_cache_folder {
public:
    // One folder of the listing with its cache files, each sorted by path.
    struct folder_entry {
        std::filesystem::path folder;
        std::vector<std::filesystem::path> files;
    };

    explicit kvn_cache_folder(std::filesystem::path root) : root_(std::move(root)) {}

    // The root first (with the cache files lying directly in it), then
    // every folder below it at any depth, sorted by path. Empty when the
    // root cannot be read.
    std::vector<folder_entry> list() const;

    // Deletes what a listed path stands for: a folder's cache files at any
    // depth, then the folder itself when that left it empty (never the
    // root); a cache file alone. A path outside the root, a link or a file
    // that is no cache file deletes nothing. The number of cache files
    // deleted; what cannot be deleted stays.
    int delete_path(const std::filesystem::path& path) const;

    static bool is_cache_file_name(const std::filesystem::path& path);

private:
    // Whether path lies in the root or is the root, by canonical paths.
    bool lies_under_root(const std::filesystem::path& path) const;

    std::filesystem::path root_;
};
