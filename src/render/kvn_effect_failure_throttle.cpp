/*
 * Remembers when each failure key last came due and refuses repeats until the interval has passed.
 */
#include "render/kvn_effect_failure_throttle.h"

bool kvn_effect_failure_throttle::due(const wxString& key, clock::time_point now) {
    const auto [last, first] = last_due_.try_emplace(key, now);
    if (first) return true;
    if (now - last->second < interval_) return false;
    last->second = now;
    return true;
}
