/*
 * Asks for the effect manager anew at each call, so the answers follow it as it comes and goes.
 */
#include "app/composition/kvn_app_effect_files.h"

#include <wx/dir.h>

#include "app/kvn_built_engine_objects.h"
#include "render/kvn_effectmanager.h"

wxString kvn_app_effect_files::effects_folder() const {
    const kvn_effectmanager* manager = built_.effect_manager();
    return manager ? manager->get_effects_folder() : kvn_effectmanager::default_effects_folder();
}

wxArrayString kvn_app_effect_files::list_effect_files() const {
    if (const kvn_effectmanager* manager = built_.effect_manager()) return manager->list_effect_files();
    wxArrayString files;
    const wxString folder = effects_folder();
    // A missing folder gives an empty list without wxDir trying to open it. Subfolders are
    // searched too; hidden files are left out, as wxDIR_HIDDEN isn't set.
    if (wxDirExists(folder)) wxDir::GetAllFiles(folder, &files, wxEmptyString, wxDIR_FILES | wxDIR_DIRS);
    return files;
}

void kvn_app_effect_files::rescan_effects() {
    if (kvn_effectmanager* manager = built_.effect_manager()) manager->rescan_effects();
}
