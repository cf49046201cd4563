/*
 * Turns bursts of bad datagrams into a few log lines. report reads the clock, then under the lock
 * picks the sender's own path or the shared remainder, and logs the returned text only after the
 * lock is released, so threads reporting meanwhile do not wait for the log. Senders are told apart
 * by address alone.
 */
#include "net/kvn_osc_malformed_log.h"

#include <chrono>

#include "foundation/report/kvn_report.h"

namespace {

std::int64_t malformed_log_steady_ms() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

constexpr std::int64_t malformed_line_interval_ms = 1000;

}  // namespace

std::string osc_endpoint_text(const IpEndpointName& endpoint) {
    char text[IpEndpointName::ADDRESS_AND_PORT_STRING_LENGTH];
    endpoint.AddressAndPortAsString(text);
    return text;
}

kvn_osc_malformed_log::kvn_osc_malformed_log(std::function<std::int64_t()> now_ms, std::string protocol)
    : now_ms_(now_ms ? std::move(now_ms) : malformed_log_steady_ms), protocol_(std::move(protocol)) {}

void kvn_osc_malformed_log::report(const IpEndpointName& sender, const std::string& reason) {
    const std::int64_t now = now_ms_();
    std::string line;
    {
        std::lock_guard guard(lock_);
        // The table is searched again below because a sweep may have freed places. A sender
        // already listed needs no new place, so it never triggers a sweep.
        if (senders_.size() >= sender_limit && senders_.find(sender.address) == senders_.end()) sweep(now);
        if (senders_.size() < sender_limit || senders_.find(sender.address) != senders_.end()) {
            line = sender_line(sender, reason, now);
        } else {
            line = rest_line(now);
        }
    }
    if (!line.empty()) KVN_INFO(line);
}

std::size_t kvn_osc_malformed_log::sender_count() const {
    std::lock_guard guard(lock_);
    return senders_.size();
}

std::string kvn_osc_malformed_log::sender_line(const IpEndpointName& sender, const std::string& reason,
                                               std::int64_t now) {
    auto [it, first] = senders_.try_emplace(sender.address);
    sender_state& state = it->second;
    // With a line at 5000 ms, datagrams at 5400 and 5999 are only counted; one at 6000 logs again
    // with "2 more". first lets a new entry through whatever its zero time.
    if (!first && now - state.last_line_ms < malformed_line_interval_ms) {
        ++state.unreported;
        return {};
    }
    std::string line =
        "IO024: Malformed " + protocol_ + " packet from " + osc_endpoint_text(sender) + " dropped: " + reason;
    if (state.unreported > 0)
        line += " (" + std::to_string(state.unreported) + " more from this sender since its last line)";
    state.last_line_ms = now;
    state.unreported = 0;
    return line;
}

std::string kvn_osc_malformed_log::rest_line(std::int64_t now) {
    ++rest_unreported_;
    if (rest_logged_ && now - last_rest_line_ms_ < malformed_line_interval_ms) return {};
    std::string line = "IO024: " + std::to_string(rest_unreported_) + " more malformed " + protocol_ +
                       " packets dropped from senders not logged one by one";
    rest_logged_ = true;
    last_rest_line_ms_ = now;
    rest_unreported_ = 0;
    return line;
}

void kvn_osc_malformed_log::sweep(std::int64_t now) {
    if (swept_ && now - last_sweep_ms_ < malformed_line_interval_ms) return;
    swept_ = true;
    last_sweep_ms_ = now;
    for (auto it = senders_.begin(); it != senders_.end();) {
        // An entry whose second is over could log at once anyway, so dropping it loses only its
        // count, which moves to the rest and shows in the next summary line.
        if (now - it->second.last_line_ms >= malformed_line_interval_ms) {
            rest_unreported_ += it->second.unreported;
            it = senders_.erase(it);
        } else {
            ++it;
        }
    }
}
