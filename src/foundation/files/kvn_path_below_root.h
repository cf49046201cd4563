// Whether a relative path stays inside the folder it is resolved against.
// The media cache asks before it offers an alternative path for a missing
// file, the editor before it resolves a path relative to the show's folder.
//
// Both "/" and "\" separate path elements (paths come from files written on
// other systems). Absolute paths ("/x", "\\server\x", "C:\x", "C:x") never
// stay below a root. Any thread.
#pragma once
#include <wx/string.h>

// Lexical check: true when resolving the path's "." and ".." elements never
// leaves the starting folder (the empty path stays there).
bool path_stays_below_root(const wxString& relative);

// The lexical check, then the same against the file system: the canonical
// form of root/relative (symbolic links resolved as far as the path exists)
// must lie inside the canonical form of root.
bool path_stays_below_root(const wxString& relative, const wxString& root);
