// kvn_singlechar_textbutton: a text button that shows one icon glyph
// (kvn_icon_glyphs.h), centred. Before each drawing its font size follows
// its smaller side on the screen: the normal UI font size below half the
// medium size, else the medium size; until it has a screen rectangle, the
// large size. Its ImGui item is labelled with the glyph and "##test", and
// the widget's identifier keeps equal glyphs of different buttons apart.
// Kind kvn_widget_kind::button; stored as a plain "Button".
//
// GUI thread only.
#pragma once
#include <utility>

#include <wx/string.h>

#include "widgets/kvn_textbutton.h"

class kvn_singlechar_textbutton : public kvn_textbutton {
public:
    // The hidden part of every single-character ImGui label.
    static constexpr const char* imgui_label_id = "test";

    explicit kvn_singlechar_textbutton(char32_t glyph);

    // The font rule, then the text button's drawing.
    void draw() override;
    using kvn_textbutton::draw_imgui;
    // The font rule, then the text button's ImGui item labelled glyph +
    // "##test" (the given label is not used). Returns the click.
    bool draw_imgui(const wxString& label, std::pair<double, double> size) override;

    // The font size for the smaller side of the screen rectangle (pixels);
    // the current size when that side is 0.
    static std::int32_t glyph_font_size(float smaller_side, std::int32_t current);

private:
    void apply_font_rule();
};
