// Clears the program's caches: empties the per-user cache folder.
//
// Threads: any; the caller holds whatever keeps other users out of the
// folder (the media server's lock) and switches the toolkit's log off
// around the call.
#pragma once
#include <filesystem>

// Walks root with files, folders and hidden entries. Every file met is
// deleted. Every folder met is removed at the moment it is met, which works
// only when it is already empty; the walk then goes on into it. So a folder
// that held anything stays (emptied of its files), and root itself stays.
// Symbolic links are never followed: a link met is deleted as a link, and
// what it points to stays untouched. Failures are ignored and reported
// nowhere.
//
// root is meant to be kvn_user_folders::local_data_folder(). Roots that
// could hold anything but caches are refused (nothing happens): see
// kvn_cache_root_refused.
void kvn_clear_all_caches(const std::filesystem::path& root);

// True for a root the clearer will not walk: an empty or relative path, a
// folder that is or contains the user's home or the configuration folder
// ("/" among them), and a folder inside the configuration folder.
bool kvn_cache_root_refused(const std::filesystem::path& root);
