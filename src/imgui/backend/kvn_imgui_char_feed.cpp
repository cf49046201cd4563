#include <set>

#include <imgui.h>
#include <wx/string.h>

#include "imgui/backend/kvn_imgui_backend.h"
#include "imgui/backend/kvn_imgui_core.h"

namespace {

// Backspace, tab, return, escape and delete reach ImGui through its key
// table, never as characters.
const std::set<unsigned int>& excluded_codes() {
    static const std::set<unsigned int> codes{8, 9, 13, 27, 127};
    return codes;
}

}  // namespace

void imgui_feed_char(unsigned int code_unit) {
    if (!ImGui::GetCurrentContext() || excluded_codes().count(code_unit) != 0) return;
    // In order with the keys when the toolkit backend is installed.
    if (imgui_queue_character(code_unit)) return;
    const wxString text{wxUniChar(code_unit)};
    ImGui::GetIO().AddInputCharactersUTF8(text.utf8_str());
}
