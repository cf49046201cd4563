// The folders the program works in: resources beside the program, per-user
// cache subfolders below the local data folder, the default frame-cache
// folder and the thumbnail file of a media file.
//
// Texts are wide (wxString). Folder texts end with a path separator.
// Threads: the file browser's worker thread calls get_fileinfo_cache_folder
// and get_thumbnail_path; get_local_data_subfolder is also called on the GUI
// thread. All functions may be called from any thread.
#pragma once
#include <wx/string.h>

// The process's working folder at the first call (with a separator at the
// end) followed by relative, joined as they stand. The folder is kept for
// the rest of the run; a later change of the working directory is ignored.
wxString working_dir_path(const wxString& relative);

// Forgets the kept folder: the next call of working_dir_path takes the
// working folder anew. For tests, which change the working folder.
void reset_working_dir_path();

// local data folder + "/" + name + "/", created (with its missing parents,
// private to the user) when missing. When it cannot be created, logs
// "S001:Thumbnail directory does not exist ( cannot create? )" and returns
// the empty string; callers then build their names without a folder.
wxString get_local_data_subfolder(const wxString& name);

// The file browser's cache of file information and thumbnails.
wxString get_fileinfo_cache_folder();
wxString get_fileinfo_cache_file(const wxString& name);

// The thumbnail file of a media file: its file identity number in decimal
// with the extension ".thumbnail", inside the file-information cache.
wxString get_thumbnail_path(const wxString& media_path);

// "cache" beside the program's own folder inside the per-user cache folder,
// with a separator at the end. Nobody creates it here.
wxString get_default_cache_folder();

// The key under /filecache/ of the setting that holds the absolute path of
// the frame-cache folder: "abspath_x64".
wxString get_abspath_cache_name();
