/*
 * Decides from a path's text alone whether a file is left out, without touching the disk. The
 * configured lists are split once at construction, and each query cuts the path down to its last
 * component before comparing.
 */
#include "browser/kvn_hidden_file_filter.h"

#include <algorithm>

#include "foundation/config/kvn_config.h"

namespace {

// Empty parts are dropped, so "a//b/" gives "a" and "b" and an empty setting gives an empty list.
// Without a further slash, end becomes text.size() and start moves past it, which ends the loop.
std::vector<std::string> split_at_slash(const std::string& text) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (start <= text.size()) {
        const std::size_t end = std::min(text.find('/', start), text.size());
        if (end > start) parts.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return parts;
}

bool listed(const std::vector<std::string>& list, const std::string& word) {
    return std::find(list.begin(), list.end(), word) != list.end();
}

}  // namespace

kvn_hidden_file_filter::kvn_hidden_file_filter(kvn_config& config)
    : kvn_hidden_file_filter(
          split_at_slash(
              config.get_string("/filebrowser/", "config_forbidden_extensions", "swf/db/c/txt/kvnkeystone2")),
          split_at_slash(config.get_string("/filebrowser/", "config_forbidden_filenames", ".DS_Store/Thumbs.db"))) {}

kvn_hidden_file_filter::kvn_hidden_file_filter(std::vector<std::string> extensions, std::vector<std::string> names)
    : extensions_(std::move(extensions)), names_(std::move(names)) {}

bool kvn_hidden_file_filter::is_hidden_file(const std::string& path) const {
    const std::size_t slash = path.find_last_of('/');
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    const std::size_t dot = name.find_last_of('.');
    // "notes.old.txt" is tested as "txt"; ".txt" has its dot at 0 and is tested only as a whole
    // name.
    if (dot != std::string::npos && dot > 0 && listed(extensions_, name.substr(dot + 1))) return true;
    return listed(names_, name);
}
