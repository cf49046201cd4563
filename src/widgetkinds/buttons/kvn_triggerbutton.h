// kvn_triggerbutton: the single-character button with the bolt icon (preload
// clips).
#pragma once
#include "foundation/text/kvn_icon_glyphs.h"
#include "widgetkinds/buttons/kvn_singlechar_textbutton.h"

class kvn_triggerbutton : public kvn_singlechar_textbutton {
public:
    kvn_triggerbutton() : kvn_singlechar_textbutton(kvn_icon_glyph::bolt) {}
};
