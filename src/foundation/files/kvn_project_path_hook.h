// The editor's project paths, for the show objects below the application
// that store file names (clip media): a path made relative to the project
// base path, and a stored relative path resolved against it. The editor
// installs both while it exists; without them every path stays as it is.
//
// GUI thread only.
#pragma once
#include <functional>

#include <wx/string.h>

struct kvn_project_path_hook {
    // An absolute path below the project base made relative to it; any
    // other path unchanged.
    std::function<wxString(const wxString&)> make_relative;
    // A relative path joined to the project base when that file exists;
    // any other path unchanged.
    std::function<wxString(const wxString&)> resolve;
};

// Installs the hook (empty functions: none).
void set_project_path_hook(kvn_project_path_hook hook);

wxString project_relative_path(const wxString& path);
wxString project_resolved_path(const wxString& path);
