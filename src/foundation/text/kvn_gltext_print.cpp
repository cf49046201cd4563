/*
 * Hands the text's UTF-8 bytes to ImGui in one call.
 */
#include "foundation/text/kvn_gltext_print.h"

#include <imgui.h>

void gltext_print(const wxString& text) {
    const wxScopedCharBuffer utf8 = text.utf8_str();
    ImGui::Text("%s", utf8.data());
}
