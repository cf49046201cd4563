/*
 * Classifies effect files by name alone and switches a file on or off by renaming it on disk. The
 * listing state and the protection use different tests: "_sys1.fxpack" is inactive and yet
 * protected.
 */
#include "dialogs/kvn_effect_pack_names.h"

#include <system_error>

namespace fs = std::filesystem;

wxString kvn_effect_pack_names::state_of(const wxString& file_name) {
    // Tested first, so the underscore wins over a system name behind it.
    if (file_name.StartsWith("_")) return "inactive";
    if (file_name.StartsWith("sys") || file_name == "0-No-Effect.fxpack") return "system";
    return "active";
}

bool kvn_effect_pack_names::is_protected(const wxString& file_name) {
    return file_name.Contains("sys") || file_name.StartsWith("0-No-Effect");
}

wxString kvn_effect_pack_names::toggle_inactive_prefix(const wxString& text) {
    // Only one underscore goes: "__a" becomes "_a", which still counts as inactive.
    return text.StartsWith("_") ? text.Mid(1) : "_" + text;
}

bool kvn_effect_pack_names::rename_toggled(const fs::path& file, std::string& error_text) {
    const wxString base = wxString::FromUTF8(file.stem().string());
    const fs::path renamed =
        file.parent_path() / (toggle_inactive_prefix(base).utf8_string() + file.extension().string());
    std::error_code error;
    // Checked beforehand because a rename may silently replace an existing target on some
    // platforms.
    if (fs::exists(renamed, error)) {
        error_text = "a file " + renamed.string() + " exists";
        return false;
    }
    fs::rename(file, renamed, error);
    if (error) {
        error_text = error.message();
        return false;
    }
    return true;
}
