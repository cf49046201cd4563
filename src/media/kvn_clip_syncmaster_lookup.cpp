/*
 * Keeps one process-wide cast, so that media code can reach a clip's sync interface without
 * knowing the clip type.
 */
#include "media/kvn_clip_syncmaster_lookup.h"

#include <atomic>

namespace {
std::atomic<kvn_clip_syncmaster_cast> installed_syncmaster_cast{nullptr};
}

void set_clip_syncmaster_cast(kvn_clip_syncmaster_cast cast) { installed_syncmaster_cast.store(cast); }

kvn_syncmaster* clip_syncmaster(const kvn_wptr<kvn_clip>& clip) {
    // Loaded once, so the pointer tested is the one called.
    const kvn_clip_syncmaster_cast cast = installed_syncmaster_cast.load();
    if (cast == nullptr || !clip) return nullptr;
    return cast(clip);
}
