// kvn_addbutton: the single-character button with the plus icon (clips,
// integer controls, navigators, preload clips).
#pragma once
#include "foundation/text/kvn_icon_glyphs.h"
#include "widgetkinds/buttons/kvn_singlechar_textbutton.h"

class kvn_addbutton : public kvn_singlechar_textbutton {
public:
    kvn_addbutton() : kvn_singlechar_textbutton(kvn_icon_glyph::plus) {}
};
