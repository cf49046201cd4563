// kvn_deletebutton: the single-character button with the cross icon (clips,
// layers, patches, preload clips).
#pragma once
#include "foundation/text/kvn_icon_glyphs.h"
#include "widgetkinds/buttons/kvn_singlechar_textbutton.h"

class kvn_deletebutton : public kvn_singlechar_textbutton {
public:
    kvn_deletebutton() : kvn_singlechar_textbutton(kvn_icon_glyph::cross) {}
};
