/*
 * Decides whether a relative path stays inside a folder. The first overload judges the text alone;
 * the second runs that check first, then resolves both paths on disk, so that links leading out of
 * the root are found too. An error while resolving counts as a refusal.
 */
#include "foundation/files/kvn_path_below_root.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace {

// The path with "/" for every separator, in the file-name encoding.
std::string with_slashes(const wxString& text) {
    const wxCharBuffer narrow = text.fn_str();
    std::string path = narrow.data() ? narrow.data() : "";
    // Backslashes count as separators on every system, so "..\x" is judged like "../x".
    std::replace(path.begin(), path.end(), '\\', '/');
    return path;
}

bool is_absolute(const std::string& path) {
    if (!path.empty() && path[0] == '/') return true;
    // "C:x" is refused as well as "C:/x": a drive letter alone is enough.
    const bool drive = path.size() >= 2 && path[1] == ':' &&
                       ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z'));
    return drive;
}

// True when the normalised path does not begin with "..".
bool stays_below(const std::string& path) {
    // "a/../b" becomes "b" and passes; "a/../../b" becomes "../b" and fails. Normalising gathers
    // any surplus ".." at the front, so the first element is enough.
    const fs::path normal = fs::path(path).lexically_normal();
    return normal.empty() || *normal.begin() != "..";
}

// True when inner lies at or below outer, element by element.
bool is_prefix(const fs::path& outer, const fs::path& inner) {
    // Comparing elements rather than characters keeps "/srv/showcase" from counting as inside
    // "/srv/show".
    auto o = outer.begin();
    auto i = inner.begin();
    for (; o != outer.end(); ++o, ++i) {
        // "/srv/show/" ends with an empty element that "/srv/show" lacks, so this test must come
        // before the comparison.
        if (o->empty() && std::next(o) == outer.end()) return true;  // trailing separator
        if (i == inner.end() || *o != *i) return false;
    }
    return true;
}

}  // namespace

bool path_stays_below_root(const wxString& relative) {
    const std::string path = with_slashes(relative);
    return !is_absolute(path) && stays_below(path);
}

bool path_stays_below_root(const wxString& relative, const wxString& root) {
    // Must come first: joining an absolute path to base below would discard base.
    if (!path_stays_below_root(relative)) return false;
    std::error_code error;
    const fs::path base = fs::weakly_canonical(fs::path(with_slashes(root)), error);
    if (error) return false;
    // weakly_canonical resolves the links in the part that exists and accepts a missing rest, so
    // files still to be created can be checked.
    const fs::path target = fs::weakly_canonical(base / with_slashes(relative), error);
    if (error) return false;
    return is_prefix(base, target);
}
