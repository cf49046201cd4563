// Replacement folders for missing media files: when a show names a file
// whose folder is gone, the operator picks the folder that holds it now,
// once per missing folder; every later file of that folder is then looked
// for in the chosen one without asking. The choices last until the program
// ends.
//
// Asked only on the GUI thread and only while the setting
// ("/media/general/", "check_and_ask_for_alternative_path", default false)
// is on.
#pragma once
#include <functional>
#include <optional>

#include <wx/string.h>

class wxWindow;

// Shows the folder chooser (title, starting folder; parent the main frame)
// and answers the chosen folder, or nothing when the operator cancelled.
using kvn_folder_chooser =
    std::function<std::optional<wxString>(wxWindow* parent, const wxString& title, const wxString& start)>;
// Replaces the toolkit's directory dialog (tests); an empty function
// restores it.
void set_folder_chooser(kvn_folder_chooser chooser);

// True when path was replaced by the same file in the replacement folder.
bool check_and_ask_for_alternative_path(wxString& path);

// True when the '/'-separated path climbs above where it starts through
// ".." (a leading '/' does not count as a start above the path).
bool path_climbs_above_start(const wxString& path);

// Forgets every remembered replacement. For tests.
void forget_replacement_folders();
