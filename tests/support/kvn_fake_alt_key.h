// kvn_fake_alt_key: an Alt key that is down while `down` is true, to
// install with kvn_scoped_install<kvn_alt_key_reader>.
#pragma once
#include "widgets/events/kvn_alt_key_reader.h"

class kvn_fake_alt_key final : public kvn_alt_key_reader {
public:
    bool down = false;
    bool is_alt_down() const override { return down; }
};
