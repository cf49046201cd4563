/*
 * Keeps the id twice, the second time as UTF-8 for ImGui.
 */
#include "imgui/docking/kvn_imgui_splitter.h"

kvn_imgui_splitter::kvn_imgui_splitter(const wxString& id, float minimum_side)
    : id_(id), minimum_side_(minimum_side), imgui_name_(id.utf8_string()) {}
