/*
 * Resolves a name against the working folder and removes its dot segments, without checking that
 * the file exists.
 */
#include "widgets/skin/kvn_skin_path.h"

#include <wx/filename.h>

#include "foundation/files/kvn_app_folders.h"

wxString skin_full_path(const wxString& relative) {
    wxFileName name(working_dir_path(relative));
    name.Normalize(wxPATH_NORM_DOTS | wxPATH_NORM_ABSOLUTE);
    return name.GetFullPath();
}
