// The texture-sharing runtime of a system without one: every library
// object asked for throws kvn_platform_unavailable ("Spout: not available
// on this system"). Any thread.
#pragma once
#include "platform/kvn_spout.h"

class kvn_spout_null_runtime : public kvn_spout_runtime {
public:
    std::unique_ptr<kvn_spout_library> create_library() override;
};
