// kvn_effect_files: what the shader management asks of the effect system:
// the effects folder, its files and a fresh scan of its packs. The
// composition implements it over the effect manager.
//
// GUI thread only.
#pragma once
#include <wx/arrstr.h>
#include <wx/string.h>

class kvn_effect_files {
public:
    virtual ~kvn_effect_files() = default;

    // The effects folder, with a separator at its end.
    virtual wxString effects_folder() const = 0;
    // The full paths of every file in the effects folder and its
    // subfolders, hidden files left out.
    virtual wxArrayString list_effect_files() const = 0;
    // Forgets every effect and loads the folder's active packs again.
    virtual void rescan_effects() = 0;
};
