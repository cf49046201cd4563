/*
 * Sorts broadcast senders by comparing each one's address with the local address it is reached
 * from, and keeps that local address so a known sender needs no second lookup. The peer map and
 * the master share one mutex, and the readers return copies taken under it.
 */
#include "net/osc/kvn_osc_peers.h"

#include "foundation/report/kvn_report.h"

int kvn_osc_peers::classify(std::uint32_t sender, const std::function<std::uint32_t(std::uint32_t)>& local_address) {
    std::unique_lock guard(lock_);
    auto found = local_for_peer_.find(sender);
    const bool is_new = found == local_for_peer_.end();
    if (is_new) {
        // The callback runs unlocked, so a slow lookup does not hold up threads reading the
        // master.
        guard.unlock();
        const std::uint32_t local = local_address(sender);
        guard.lock();
        found = local_for_peer_.emplace(sender, local).first;
    }
    const std::uint32_t local = found->second;
    const int sign = sender < local ? 1 : (sender > local ? -1 : 0);
    if (is_new && sign > 0) {
        KVN_INFO("OSC broadcast: found master: " + dotted(sender));
        if (!master_ || sender < *master_) master_ = sender;
    } else if (is_new && sign < 0) {
        KVN_INFO("OSC broadcast: found slave: " + dotted(sender));
    }
    return sign;
}

std::string kvn_osc_peers::master() const {
    std::lock_guard guard(lock_);
    return master_ ? dotted(*master_) : std::string();
}

std::optional<std::uint32_t> kvn_osc_peers::master_number() const {
    std::lock_guard guard(lock_);
    return master_;
}

std::string kvn_osc_peers::master_address(int frames_since_time_signal) const {
    return frames_since_time_signal <= silent_frames ? master() : std::string();
}

std::string kvn_osc_peers::dotted(std::uint32_t address) {
    // The highest byte comes first: 0xC0A80001 gives 192.168.0.1.
    return std::to_string((address >> 24) & 0xFF) + "." + std::to_string((address >> 16) & 0xFF) + "." +
           std::to_string((address >> 8) & 0xFF) + "." + std::to_string(address & 0xFF);
}
