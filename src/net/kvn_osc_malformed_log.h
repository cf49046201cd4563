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
// Other datagram protocols (sACN) keep a log of their own with their name in
// place of "OSC".
//
// Threads: any (one lock).
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <unordered_map>

#include <ip/IpEndpointName.h>

class kvn_osc_malformed_log {
public:
    static constexpr std::size_t sender_limit = 256;

    // now_ms: a steady clock in milliseconds (tests pass their own);
    // protocol: the name the lines give the datagrams.
    explicit kvn_osc_malformed_log(std::function<std::int64_t()> now_ms = {}, std::string protocol = "OSC");

    void report(const IpEndpointName& sender, const std::string& reason);
    // Senders in the table now.
    std::size_t sender_count() const;

private:
    struct sender_state {
        std::int64_t last_line_ms = 0;
        std::uint64_t unreported = 0;
    };

    // The line for sender, or empty while its second is not over. Under lock_.
    std::string sender_line(const IpEndpointName& sender, const std::string& reason, std::int64_t now);
    // Counts a datagram of a sender that found no place; the summary line
    // when its second is over, else empty. Under lock_.
    std::string rest_line(std::int64_t now);
    // Gives up the places of senders without a line in the last second, at
    // most once a second. Under lock_.
    void sweep(std::int64_t now);

    std::function<std::int64_t()> now_ms_;
    std::string protocol_;
    mutable std::mutex lock_;
    std::unordered_map<unsigned long, sender_state> senders_;
    std::int64_t last_sweep_ms_ = 0;
    bool swept_ = false;
    std::uint64_t rest_unreported_ = 0;
    std::int64_t last_rest_line_ms_ = 0;
    bool rest_logged_ = false;
};

// "a.b.c.d:port" of an endpoint.
std::string osc_endpoint_text(const IpEndpointName& endpoint);
