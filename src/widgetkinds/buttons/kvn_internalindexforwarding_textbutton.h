// kvn_internalindexforwarding_textbutton: a text button that passes a
// second number on to its target. A value event sets the button's value to
// its value and tells the target (index, raw value, 0, 4): the raw value is
// the forwarded number. setValue(v) forwards v itself. The button's own
// setValue notification is not sent. Kind kvn_widget_kind::button; stored
// as a plain "Button".
//
// GUI thread only.
#pragma once
#include "widgets/kvn_textbutton.h"

class kvn_internalindexforwarding_textbutton : public kvn_textbutton {
public:
    static constexpr float kind_forwarded = 4.0f;

    void set_value_from(const kvn_io_event& event) override;
    void setValue(float value) override;
};
