// kvn_effect_pack_names: how the shader management reads the effects
// folder's file names. A file whose name begins with "_" is inactive (the
// effect system skips it); one beginning with "sys", or named
// "0-No-Effect.fxpack", is a system pack; every other file is active.
// Toggling puts a "_" in front of a name or takes the first one away; it
// refuses any name holding "sys" or beginning with "0-No-Effect". Names are
// compared with case.
//
// Any thread; the functions keep no state.
#pragma once
#include <filesystem>
#include <string>

#include <wx/string.h>

class kvn_effect_pack_names {
public:
    // "inactive", "system" or "active", for a file name (extension included).
    static wxString state_of(const wxString& file_name);
    static bool is_protected(const wxString& file_name);
    // Without the first character when text begins with "_", otherwise
    // with "_" in front.
    static wxString toggle_inactive_prefix(const wxString& text);
    // Renames the file within its folder, toggling its base name's prefix
    // and keeping its extension; false (nothing changed) when it fails.
    static bool rename_toggled(const std::filesystem::path& file, std::string& error_text);
};
