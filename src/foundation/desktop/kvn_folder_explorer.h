// Shows a folder in the desktop's file manager.
//
// The folder is handed to "xdg-open" as one argument of its own (no shell,
// no command line to split), in a process of its own that the program does
// not wait for. GUI thread.
#pragma once
#include <string>
#include <vector>

#include <wx/string.h>

// The argument vector that opens folder: "xdg-open" and the folder.
std::vector<std::string> explorer_arguments(const wxString& folder);

// Starts the file manager on folder. Returns whether the process could be
// started; what it does then is not looked at.
bool open_folder_in_explorer(const wxString& folder);
