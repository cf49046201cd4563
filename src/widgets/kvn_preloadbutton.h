// kvn_preloadbutton: the text button of a preload place (kind 16). A patch
// dropped onto it is stored at the place of the preload clip it stands for
// (its delegate); files dropped onto it reach that clip (drop_files
// forwards to the delegate).
//
// GUI thread only.
#pragma once
#include "widgets/kvn_textbutton.h"
#include "widgets/kvn_widget_kind.h"

class TiXmlElement;

class kvn_preloadbutton : public kvn_textbutton {
public:
    static constexpr int kind = kvn_widget_kind::preload_button;

    int get_type_id() const override { return kind; }
    // Asks the preload bank, through the preload clip, to store the patch at
    // that clip's place; false when the delegate is no preload place or the
    // element is no patch.
    bool store_patch(const TiXmlElement& patch);
};
