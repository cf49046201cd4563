/*
 * Finds a missing media file in another folder and rewrites the caller's path to it. A remembered
 * folder is tried first, then the operator is asked, and a choice is kept only when the file is
 * really there. The map of folders is shared between threads under the lock.
 */
#include "media/kvn_replacement_folders.h"

#include <wx/filename.h>

#include "foundation/config/kvn_config.h"
#include "foundation/files/kvn_path_below_root.h"
#include "foundation/report/kvn_translation.h"
#include "foundation/system/kvn_shell_state.h"

namespace {

bool is_missing_media_file(const wxString& path) {
    // A climbing path counts as missing even when a file exists there.
    if (path_climbs_above_start(path)) return true;
    const wxFileName file(path);
    // A name without an extension never counts as missing, so it raises no question.
    return file.IsOk() && file.HasExt() && !file.FileExists();
}

bool asking_is_allowed(kvn_config& config) {
    if (!kvn_shell::is_gui_thread_or_unrecorded()) return false;
    return config.get_bool("/media/general/", "check_and_ask_for_alternative_path", false);
}

// The file's full name in folder, when it exists there.
std::optional<wxString> existing_in(const wxString& folder, const wxString& full_name) {
    const wxFileName candidate(folder, full_name);
    if (!candidate.FileExists()) return std::nullopt;
    return candidate.GetFullPath();
}

}  // namespace

kvn_replacement_folders::kvn_replacement_folders(kvn_folder_chooser& chooser, kvn_config& config)
    : chooser_(chooser), config_(config) {}

std::optional<wxString> kvn_replacement_folders::remembered_replacement(const wxString& folder,
                                                                        const wxString& full_name) {
    // The lock is released on return, so it is not held while the operator is choosing.
    std::lock_guard lock(lock_);
    const auto found = folders_.find(folder);
    if (found == folders_.end()) return std::nullopt;
    return existing_in(found->second, full_name);
}

void kvn_replacement_folders::remember_replacement(const wxString& folder, const wxString& chosen) {
    std::lock_guard lock(lock_);
    folders_[folder] = chosen;
}

bool path_climbs_above_start(const wxString& path) {
    // All leading slashes go, so "//a/b" is judged as "a/b".
    wxString relative = path;
    while (relative.StartsWith("/")) relative.Remove(0, 1);
    return !path_stays_below_root(relative);
}

bool kvn_replacement_folders::check_and_ask_for_alternative_path(wxString& path) {
    if (!is_missing_media_file(path) || !asking_is_allowed(config_)) return false;
    const wxFileName file(path);
    const wxString folder = file.GetPath(wxPATH_GET_VOLUME);
    const wxString full_name = file.GetFullName();
    // When the remembered folder lacks this file, the operator is asked again and a good answer
    // overwrites the old one.
    if (const std::optional<wxString> replaced = remembered_replacement(folder, full_name)) {
        path = *replaced;
        return true;
    }
    const std::optional<wxString> chosen =
        chooser_.choose_folder(translate("Replacement path for") + " " + full_name, folder);
    if (!chosen) return false;
    const std::optional<wxString> replaced = existing_in(*chosen, full_name);
    // A folder without the file is not remembered, so the next missing file asks again.
    if (!replaced) return false;
    remember_replacement(folder, *chosen);
    path = *replaced;
    return true;
}
