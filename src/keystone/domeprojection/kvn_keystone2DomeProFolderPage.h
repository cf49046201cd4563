// kvn_keystone2DomeProFolderPage: the dome correction wizard's first page:
// the folder of the calibration files. Next counts the warp maps
// ("warpmap_0.png", "warpmap_1.png", ... up to the first missing one) and
// takes the tile size from "warpmap_0.png"; without warp maps, or when that
// map cannot be read, it says so in a message box and the page stays.
//
// GUI thread.
#pragma once
#include <filesystem>

#include "foundation/desktop/wxFolderPage.h"

class kvn_config;
class kvn_modal_dialogs;

class kvn_keystone2DomeProFolderPage : public wxFolderPage {
public:
    // The dialogs and the settings store outlive the page.
    kvn_keystone2DomeProFolderPage(wxWizard* parent, kvn_modal_dialogs& dialogs, kvn_config& config);

    bool TransferDataFromWindow() override;

    // The chosen folder (the text field).
    std::filesystem::path chosen_folder() const;
    int projector_count = 0;
    int tile_width = 0;
    int tile_height = 0;

private:
    kvn_modal_dialogs& dialogs_;
};
