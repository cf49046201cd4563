// kvn_subtractbutton: the single-character button with the minus icon (integer
// controls, navigators).
#pragma once
#include "foundation/text/kvn_icon_glyphs.h"
#include "widgetkinds/buttons/kvn_singlechar_textbutton.h"

class kvn_subtractbutton : public kvn_singlechar_textbutton {
public:
    kvn_subtractbutton() : kvn_singlechar_textbutton(kvn_icon_glyph::minus) {}
};
