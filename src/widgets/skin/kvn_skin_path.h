// Paths of skin pictures below the program's working folder.
#pragma once
#include <wx/string.h>

// relative ("./skin/...") made absolute against the working folder and
// normalised to a full path.
wxString skin_full_path(const wxString& relative);
