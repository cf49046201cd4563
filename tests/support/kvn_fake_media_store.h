// The settings store of a fake media kind: a base listed before
// kvn_cached_media, so the store exists when the media base takes it.
#pragma once
#include "support/kvn_scratch_config.h"

namespace kvn_test {

struct fake_media_store {
    scratch_config fake_store_;
};

}  // namespace kvn_test
