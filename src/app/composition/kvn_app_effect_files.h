// kvn_app_effect_files: the shader management's view of the effect
// manager: its folder, its files and its scan. Without an effect manager
// the folder is the default effects folder, whose files are listed all the
// same, and a scan does nothing.
//
// GUI thread only.
#pragma once
#include "dialogs/kvn_effect_files.h"

class kvn_built_engine_objects;

class kvn_app_effect_files : public kvn_effect_files {
public:
    explicit kvn_app_effect_files(kvn_built_engine_objects& built) : built_(built) {}

    wxString effects_folder() const override;
    wxArrayString list_effect_files() const override;
    void rescan_effects() override;

private:
    kvn_built_engine_objects& built_;
};
