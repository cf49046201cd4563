// The project base path: the folder of the show saved or loaded last.
// Parts that store file references (clip media, 3D models, playlist cells)
// store them relative to it and resolve them against it, so that a show
// folder can move with its media. base is a folder-only file name; an empty
// one stands for the working directory.
//
// GUI thread (the editor keeps the base path); the functions themselves
// hold no state.
#pragma once
#include <wx/filename.h>
#include <wx/string.h>

// The folder of a show file (volume included) as a folder-only file name.
wxFileName kvn_project_folder_of(const wxFileName& show);

// A path at which a regular file exists, made relative to base; any other
// path is returned as it is.
wxString kvn_make_path_relative(const wxString& path, const wxFileName& base);

// A stored path resolved against base: the full path of base + the stored
// path when a regular file exists there and the stored path stays below
// base; else the stored path as it is (absolute paths, paths that climb
// out with "..", files that exist only relative to the working directory).
// '\' separates folders as '/' does (shows made on Windows).
wxString kvn_resolve_project_path(const wxString& stored, const wxFileName& base);
