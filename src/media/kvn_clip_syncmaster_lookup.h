// The clip behind a weak reference as the position a movie decoder follows.
// Media know clips only by that reference; the clips install the cast.
//
// Threads: GUI thread.
#pragma once
#include "widgets/kvn_wptr.h"

class kvn_clip;
class kvn_syncmaster;

using kvn_clip_syncmaster_cast = kvn_syncmaster* (*)(const kvn_wptr<kvn_clip>& clip);

// Installs the cast (the clips do, when the first clip is made).
void set_clip_syncmaster_cast(kvn_clip_syncmaster_cast cast);
// The clip's sync interface; null for an empty reference or while no cast
// is installed.
kvn_syncmaster* clip_syncmaster(const kvn_wptr<kvn_clip>& clip);
