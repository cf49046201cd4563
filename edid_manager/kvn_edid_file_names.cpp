/*
 * Checks a user's file name in two stages: first its characters, then the resolved path.
 */
#include "kvn_edid_file_names.h"

#include <system_error>

bool is_plain_file_name(const std::filesystem::path& folder, const wxString& name) {
    if (name.empty() || name == "." || name == "..") return false;
    for (wxUniChar c : name) {
        const wxUint32 code = c.GetValue();
        if (code < 0x20 || code == 0x7F || c == '/' || c == '\\') return false;
    }
    std::error_code error;
    const std::filesystem::path base = std::filesystem::weakly_canonical(folder, error);
    if (error) return false;
    // Resolves symbolic links too, so a name that is a link leading out of the folder fails the
    // parent comparison.
    const std::filesystem::path file = std::filesystem::weakly_canonical(folder / name.utf8_string(), error);
    if (error) return false;
    return file.parent_path() == base;
}
