// Replacement folders for missing media files: when a show names a file
// whose folder is gone, the operator picks the folder that holds it now,
// once per missing folder; every later file of that folder is then looked
// for in the chosen one without asking. The media cache owns the choices,
// so they last as long as the cache (the program's run).
//
// Asked only on the GUI thread and only while the setting
// ("/media/general/", "check_and_ask_for_alternative_path", default false)
// is on; looking up a remembered choice takes the lock, from any thread.
#pragma once
#include <map>
#include <mutex>
#include <optional>

#include <wx/string.h>

#include "media/kvn_folder_chooser.h"

class kvn_config;

class kvn_replacement_folders {
public:
    // The chooser asks the operator; it must outlive these folders.
    // The chooser and the store outlive the object.
    kvn_replacement_folders(kvn_folder_chooser& chooser, kvn_config& config);

    // True when path was replaced by the same file in the replacement folder.
    bool check_and_ask_for_alternative_path(wxString& path);

private:
    std::optional<wxString> remembered_replacement(const wxString& folder, const wxString& full_name);
    void remember_replacement(const wxString& folder, const wxString& chosen);

    kvn_folder_chooser& chooser_;
    kvn_config& config_;
    std::mutex lock_;
    // Missing folder -> the folder chosen for it.
    std::map<wxString, wxString> folders_;
};

// True when the '/'-separated path climbs above where it starts through
// ".." (a leading '/' does not count as a start above the path).
bool path_climbs_above_start(const wxString& path);
