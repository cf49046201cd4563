// kvn_hidden_file_filter: the file kinds and names that the file browser's
// file information and the CITP media listing leave out. Built once from
// /filebrowser/ config_forbidden_extensions ("swf/db/c/txt/kvnkeystone2")
// and config_forbidden_filenames (".DS_Store/Thumbs.db"), each split at "/";
// later changes of the settings count from the next start.
//
// Threads: read-only after construction; any thread.
#pragma once
#include <string>
#include <vector>

class kvn_config;

class kvn_hidden_file_filter {
public:
    explicit kvn_hidden_file_filter(kvn_config& config);
    kvn_hidden_file_filter(std::vector<std::string> extensions, std::vector<std::string> names);

    // True when the path's extension (after the last dot of its last
    // component, a leading dot not counting) or its file name is listed.
    // Both compare exactly, case included.
    bool is_hidden_file(const std::string& path) const;

private:
    std::vector<std::string> extensions_;
    std::vector<std::string> names_;
};
