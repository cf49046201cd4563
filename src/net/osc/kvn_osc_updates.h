// kvn_osc_updates: the state updates sent while /osc/ send is on. When a
// state update was requested and "/kvn/trackmanager" passes the filter, the
// current track's XML goes out LZF-compressed as the blob of
// "/kvn/trackmanager". Then every value of the track manager, its tracks
// and the playlist that is new or changed since it was last offered goes
// out as one float32 message in a value bundle, in address order; a bundle
// stops taking values at 1400 bytes and the rest wait for the next frame.
// A value the filter rejects still counts as offered.
//
// Threads: GUI thread.
#pragma once
#include <map>
#include <string>

class kvn_osc_send_filter;
class kvn_osc_sender;
class kvn_osc_targets;

class kvn_osc_updates {
public:
    static constexpr std::size_t value_bundle_limit = 1400;

    kvn_osc_updates(kvn_osc_sender& sender, kvn_osc_targets& targets) : sender_(sender), targets_(targets) {}

    void request_state_update() { state_changed_ = true; }
    void send_updates(const kvn_osc_send_filter& filter);

private:
    void send_track_state();
    void send_changed_values(const kvn_osc_send_filter& filter);

    kvn_osc_sender& sender_;
    kvn_osc_targets& targets_;
    bool state_changed_ = false;
    std::map<std::string, float> last_sent_;
};
