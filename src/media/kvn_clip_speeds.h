// kvn_clip_speeds: the speed a clip plays at, for media that decode ahead
// in the direction of play. Media know clips only by a weak reference; the
// composition, which knows the clips, answers.
//
// Threads: GUI thread.
#pragma once
#include "foundation/refs/kvn_wptr.h"

class kvn_clip;

class kvn_clip_speeds {
public:
    virtual ~kvn_clip_speeds() = default;

    // The clip's speed (1 is its own rate, negative backwards); 1 for an
    // empty reference.
    virtual double speed_of(const kvn_wptr<kvn_clip>& clip) = 0;
};
