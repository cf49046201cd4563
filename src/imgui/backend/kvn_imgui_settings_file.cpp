/*
 * Joins the folder and the file name without adding a separator, so the folder string must end
 * with its own.
 */
#include "imgui/backend/kvn_imgui_settings_file.h"

#include "foundation/config/kvn_config.h"
#include "foundation/report/kvn_translation.h"

std::string imgui_settings_file_path() {
    const std::string folder = get_user_config_folder();
    const wxString name = "imgui_" + get_ui_language_name() + "_V7.ini";
    return folder + std::string(name.utf8_str());
}
