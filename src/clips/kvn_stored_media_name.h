// Media names as shows store them ("movie"), made on any machine: '\'
// separates folders as '/' does; "$VAR", "%VAR%" and "~" are plain text; a
// relative name is resolved through the project's resolver and must not
// climb out of the folder it is resolved against; an absolute name ("/x",
// "C:\x") stays as stored.
//
// GUI thread only (the project paths).
#pragma once
#include <optional>

#include <wx/string.h>

class kvn_clip_services;

// "/x", "//server/x" and drive names ("C:/x", "C:x") are absolute.
bool stored_media_name_is_absolute(const wxString& name);

// The name to open for a stored name (a relative one resolved through the
// services' project paths); empty for a relative name that climbs out.
std::optional<wxString> stored_media_path(const wxString& stored, kvn_clip_services& services);
