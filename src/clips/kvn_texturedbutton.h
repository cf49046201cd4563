// kvn_texturedbutton: a button that draws nothing itself (its panel draws
// a picture for it); all else is kvn_button's.
#pragma once
#include "widgets/kvn_button.h"

class kvn_texturedbutton : public virtual kvn_button {
public:
    kvn_texturedbutton() = default;
    ~kvn_texturedbutton() override = default;
    void draw() override {}
};
