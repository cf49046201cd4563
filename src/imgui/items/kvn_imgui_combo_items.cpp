#include "imgui/items/kvn_imgui_combo_items.h"

#include <map>

namespace {

// Each text's UTF-8 bytes, up to the first zero byte.
std::string combo_item_utf8(const wxString& item) {
    const wxScopedCharBuffer utf8 = item.utf8_str();
    return std::string(utf8.data());
}

// The texts handed to ImGui by the item getters. Map nodes never move, and
// each string is written once, so its characters stay where ImGui saw them.
const char* imgui_combo_text_cache(const wxString& item) {
    static std::map<wxString, const std::string> cache;
    auto entry = cache.find(item);
    if (entry == cache.end()) entry = cache.emplace(item, combo_item_utf8(item)).first;
    return entry->second.c_str();
}

}  // namespace

void to_imgui_combo_items_utf8(std::string& output, const wxArrayString& items) {
    for (const wxString& item : items) {
        output += combo_item_utf8(item);
        output += '\0';
    }
    output.append(2, '\0');
}

void to_imgui_combo_items(std::string& output, const wxArrayString& items) { to_imgui_combo_items_utf8(output, items); }

bool imgui_combo_item_getter(void* data, int index, const char** out_text) {
    if (!out_text) return true;
    const wxArrayString& items = *static_cast<const wxArrayString*>(data);
    *out_text = imgui_combo_text_cache(items[static_cast<size_t>(index)]);
    return true;
}

bool imgui_combo_item_getter_array(void* data, int index, const char** out_text) {
    if (!out_text) return true;
    const wxString* items = static_cast<const wxString*>(data);
    *out_text = imgui_combo_text_cache(items[index]);
    return true;
}
