// kvn_clip_syncmasters: the clip behind a weak reference as the position a
// movie decoder follows. Media know clips only by that reference; the
// composition, which knows the clips, answers and hands it to the movie
// kind, which hands it to every movie media it makes.
//
// Threads: GUI thread.
#pragma once
#include "foundation/refs/kvn_wptr.h"

class kvn_clip;
class kvn_syncmaster;

class kvn_clip_syncmasters {
public:
    virtual ~kvn_clip_syncmasters() = default;

    // The clip's sync interface; null for an empty reference.
    virtual kvn_syncmaster* syncmaster_of(const kvn_wptr<kvn_clip>& clip) = 0;
};
