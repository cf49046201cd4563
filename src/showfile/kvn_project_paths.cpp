#include "showfile/kvn_project_paths.h"

#include "foundation/files/kvn_path_below_root.h"

wxFileName kvn_project_folder_of(const wxFileName& show) {
    wxFileName folder = show;
    folder.Normalize(wxPATH_NORM_ABSOLUTE);
    return wxFileName::DirName(folder.GetPath(wxPATH_GET_VOLUME));
}

wxString kvn_make_path_relative(const wxString& path, const wxFileName& base) {
    if (!wxFileName::FileExists(path)) return path;
    wxFileName file(path);
    if (!file.MakeRelativeTo(base.GetPath(wxPATH_GET_VOLUME))) return path;
    // A file outside the project folder keeps its full name: a climbing
    // relative name would not be resolved again when the show loads.
    const wxString relative = file.GetFullPath();
    return path_stays_below_root(relative) ? relative : path;
}

wxString kvn_resolve_project_path(const wxString& stored, const wxFileName& base) {
    wxString relative = stored;
    relative.Replace("\\", "/");
    if (!path_stays_below_root(relative)) return stored;
    const wxString folder = base.GetPath(wxPATH_GET_VOLUME | wxPATH_GET_SEPARATOR);
    wxFileName candidate(folder + relative);
    if (!candidate.FileExists()) return stored;
    candidate.Normalize(wxPATH_NORM_ABSOLUTE);  // no "~" expansion: the check saw the path as it stands
    return candidate.GetFullPath();
}
