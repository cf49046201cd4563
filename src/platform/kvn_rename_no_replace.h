// Renames a file or folder only when nothing has the new name: the check
// and the rename are one step of the file system (renameat2 with
// RENAME_NOREPLACE), so an entry that appears in between is never replaced.
// On a file system without that flag the name is checked first and then
// renamed.
//
// Threads: any thread.
#pragma once
#include <string>

// True when from now has the name to. False, with errno set, when to exists
// (EEXIST) or the rename failed.
bool rename_no_replace(const std::string& from, const std::string& to);
