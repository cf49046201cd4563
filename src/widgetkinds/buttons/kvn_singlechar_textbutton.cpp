/*
 * Shows one glyph as a text button's caption and picks its font size again before each drawing, in
 * OpenGL and ImGui alike, from the screen rectangle. The constructor's large size lasts until that
 * rectangle has a smaller side other than 0.
 */
#include "widgetkinds/buttons/kvn_singlechar_textbutton.h"

#include <algorithm>

#include "foundation/text/kvn_ui_font.h"
#include "imgui/items/kvn_imgui_id_scope.h"

kvn_singlechar_textbutton::kvn_singlechar_textbutton(char32_t glyph) {
    centred = kvn_text_alignment::centred;
    font_size = static_cast<std::int32_t>(ui_font_size_large());
    text = wxString(wxUniChar(static_cast<wxUniChar::value_type>(glyph)));
}

std::int32_t kvn_singlechar_textbutton::glyph_font_size(float smaller_side, std::int32_t current) {
    // A side of 0 means there is nothing to measure yet, so the size already set is kept.
    if (smaller_side == 0.0f) return current;
    // With a medium size of 20, for example, a side of 9 gives the normal size, and a side of 10
    // or more gives the medium size.
    const float size = smaller_side < ui_font_size_medium() * 0.5f ? ui_font_size_normal() : ui_font_size_medium();
    return static_cast<std::int32_t>(size);
}

void kvn_singlechar_textbutton::apply_font_rule() {
    font_size = glyph_font_size(std::min(screen_rect.width(), screen_rect.height()), font_size);
}

void kvn_singlechar_textbutton::draw() {
    apply_font_rule();
    kvn_textbutton::draw();
}

bool kvn_singlechar_textbutton::draw_imgui(const wxString& /*label*/, std::pair<double, double> size) {
    apply_font_rule();
    // Every single-character item carries the same hidden label.
    const kvn_imgui_id_scope widget_scope(id);
    return kvn_textbutton::draw_imgui(wxString::FromUTF8(imgui_label_id), size);
}
