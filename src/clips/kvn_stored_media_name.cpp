/*
 * Turns a stored media name into a path to open, or refuses it when it leaves the root.
 */
#include "clips/kvn_stored_media_name.h"

#include "clips/kvn_clip_services.h"
#include "foundation/files/kvn_path_below_root.h"

bool stored_media_name_is_absolute(const wxString& name) {
    if (name.StartsWith("/") || name.StartsWith("\\")) return true;
    return name.length() >= 2 && name[1] == ':' && wxIsalpha(name[0]);
}

std::optional<wxString> stored_media_path(const wxString& stored, kvn_clip_services& services) {
    wxString name = stored;
    // Comes before both checks, so that "..\x" is judged as "../x".
    name.Replace("\\", "/");
    if (stored_media_name_is_absolute(name)) return name;
    if (!path_stays_below_root(name)) return std::nullopt;
    return services.project_resolved_path(name);
}
