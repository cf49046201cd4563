// kvn_preloadbutton: the text button of a preload place. A patch dropped
// onto it is stored at the place of the preload clip it stands for (its
// delegate).
//
// GUI thread only.
#pragma once
#include "widgets/kvn_textbutton.h"

class TiXmlElement;

class kvn_preloadbutton : public kvn_textbutton {
public:
    // Asks the preload bank, through the preload clip, to store the patch at
    // that clip's place; false when the delegate is no preload place or the
    // element is no patch.
    bool store_patch(const TiXmlElement& patch);
};
