// What the EDID manager's main frame works with, handed in by the program's
// start (or a test): the display library, the display-configuration
// functions, the modal dialogs it asks the user with, its data folder and
// how a folder is shown to the user. All must outlive the frame.
#pragma once
#include <filesystem>
#include <functional>

#include <wx/string.h>

class kvn_adl_library;
class kvn_display_config_api;
class kvn_modal_dialogs;

struct kvn_edframe_services {
    kvn_adl_library& adl;
    kvn_display_config_api& display_config;
    kvn_modal_dialogs& dialogs;
    std::filesystem::path data_folder;
    std::function<bool(const wxString&)> open_folder;
};
