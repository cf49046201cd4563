// Texts of the toolkit's string arrays as ImGui combo-box and list-box
// items: the zero-separated item list, and item getters whose texts stay
// put while ImGui reads them.
//
// GUI thread only (the getters' text cache has no lock).
#pragma once
#include <string>

#include <wx/arrstr.h>
#include <wx/string.h>

// Appends each item in the system's code page (UTF-8 on this system), each
// followed by one zero byte, and after the last item two more zero bytes:
// an empty array appends two zero bytes, ("A", "B") appends A 0 B 0 0 0.
// An item's text ends at its first zero byte.
void to_imgui_combo_items(std::string& output, const wxArrayString& items);
// The same with each item in UTF-8.
void to_imgui_combo_items_utf8(std::string& output, const wxArrayString& items);

// ImGui's item getter over a wxArrayString (data): true at once for a null
// out_text; otherwise points *out_text at the item's UTF-8 text, kept
// whole in a process-wide cache: one entry per distinct text, made on first
// use and kept until the process ends, so the same text always gives the
// same address. index: below the count passed to ImGui.
bool imgui_combo_item_getter(void* data, int index, const char** out_text);
// The same over a plain array of wxString (data) whose size is the count
// passed to ImGui.
bool imgui_combo_item_getter_array(void* data, int index, const char** out_text);
