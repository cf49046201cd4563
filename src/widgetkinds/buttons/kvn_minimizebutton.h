// kvn_minimizebutton: the single-character button with the window minimise
// icon (patches).
#pragma once
#include "foundation/text/kvn_icon_glyphs.h"
#include "widgetkinds/buttons/kvn_singlechar_textbutton.h"

class kvn_minimizebutton : public kvn_singlechar_textbutton {
public:
    kvn_minimizebutton() : kvn_singlechar_textbutton(kvn_icon_glyph::window_minimize) {}
};
