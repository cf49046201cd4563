// kvn_oncebutton: the single-character button with the circular arrow icon
// (preload clips).
#pragma once
#include "foundation/text/kvn_icon_glyphs.h"
#include "widgetkinds/buttons/kvn_singlechar_textbutton.h"

class kvn_oncebutton : public kvn_singlechar_textbutton {
public:
    kvn_oncebutton() : kvn_singlechar_textbutton(kvn_icon_glyph::circular_arrow) {}
};
