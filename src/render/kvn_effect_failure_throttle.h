// kvn_effect_failure_throttle: how often the effect manager retries and
// reports the same failure (a missing effect, a pack that does not load),
// which callers meet every frame: once per distinct failure per interval.
//
// GUI thread only.
#pragma once
#include <chrono>
#include <map>

#include <wx/string.h>

class kvn_effect_failure_throttle {
public:
    using clock = std::chrono::steady_clock;

    explicit kvn_effect_failure_throttle(clock::duration interval = std::chrono::seconds(1)) : interval_(interval) {}

    // True when the failure named key is met for the first time, or its
    // interval has passed since it was last due; it is then due again one
    // interval from now.
    bool due(const wxString& key, clock::time_point now);
    // Forgets every failure (the effects were scanned again).
    void clear() { last_due_.clear(); }

private:
    clock::duration interval_;
    std::map<wxString, clock::time_point> last_due_;
};
