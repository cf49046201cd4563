// kvn_3D_model_paths: how the 3D models store the file they were loaded
// from in a keystone file: relative to the show's project folder, and
// resolved against it again when read. The editor's project paths
// implement it; the 3D element hands it to the models it makes. A model
// without one stores and reads paths as they are.
#pragma once
#include <wx/string.h>

class kvn_3D_model_paths {
public:
    virtual ~kvn_3D_model_paths() = default;
    // A path of an existing file relative to the project base path; any
    // other path as is.
    virtual wxString make_path_relative(const wxString& path) const = 0;
    // A stored path resolved against the project base path when a file
    // exists there and the path stays below it; else the path as stored.
    virtual wxString resolve_project_path(const wxString& stored) const = 0;
};
