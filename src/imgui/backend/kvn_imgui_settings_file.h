// Where ImGui keeps its window layout: one file per UI language in the
// per-user configuration folder, so each language remembers its own panel
// layout.
//
// Called by imgui_init; GUI thread only.
#pragma once
#include <string>

// get_user_config_folder() + "imgui_" + get_ui_language_name() + "_V7.ini",
// as UTF-8 (ImGui opens files by UTF-8 names).
std::string imgui_settings_file_path();
