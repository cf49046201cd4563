// kvn_osc_malformed_log: reports malformed datagrams, "IO024: Malformed OSC
// packet from <a.b.c.d:port> dropped: <reason>", at most one line a second
// per sender address (whatever its port); the datagrams dropped in between
// are counted and named on that sender's next line.
//
// The table of senders is bounded (sender_limit): when it is full, senders
// without a line in the last second give their place up (their uncounted
// datagrams go to the rest), and datagrams of further senders are only
// counted; the rest is logged at most once a second in one summary line,
// "IO024: <n> more malformed OSC packets dropped from senders not logged one
// by one".
//
// Threads: any (one lock).
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include <ip/IpEndpointName.h>

#include "net/kvn_packet_drop_log.h"

class kvn_osc_malformed_log {
public:
    static constexpr std::size_t sender_limit = kvn_packet_drop_log::sender_limit;

    // now_ms: a steady clock in milliseconds (tests pass their own).
    explicit kvn_osc_malformed_log(std::function<std::int64_t()> now_ms = {})
        : log_("IO024", "OSC", std::move(now_ms)) {}

    void report(const IpEndpointName& sender, const std::string& reason);
    // Senders in the table now.
    std::size_t sender_count() const { return log_.sender_count(); }

private:
    kvn_packet_drop_log log_;
};

// "a.b.c.d:port" of an endpoint.
std::string osc_endpoint_text(const IpEndpointName& endpoint);
