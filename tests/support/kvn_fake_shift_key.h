// kvn_fake_shift_key: a Shift key that is down while `down` is true, to
// install with kvn_scoped_install<kvn_shift_key_reader>.
#pragma once
#include "widgets/events/kvn_shift_key_reader.h"

class kvn_fake_shift_key final : public kvn_shift_key_reader {
public:
    bool down = false;
    bool is_shift_down() const override { return down; }
};
