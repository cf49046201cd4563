// The settings password: the first line of "password.txt" in the working
// folder, blanks and tabs trimmed from both ends. Without that file there
// is no password and every entry passes; an empty first line lets nothing
// pass.
//
// GUI thread (reads the file on each check).
#pragma once
#include <wx/string.h>

// True when typed passes the check against the password file.
bool kvn_settings_password_accepts(const wxString& typed);
