// kvn_osc_malformed_log: reports malformed datagrams, "IO024: Malformed OSC
// packet from <a.b.c.d:port> dropped: <reason>", at most one line a second
// per sender; the datagrams dropped in between are counted and named on
// that sender's next line.
//
// Threads: any (one lock).
#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>

#include <ip/IpEndpointName.h>

class kvn_osc_malformed_log {
public:
    // now_ms: a steady clock in milliseconds (tests pass their own).
    explicit kvn_osc_malformed_log(std::function<std::int64_t()> now_ms = {});

    void report(const IpEndpointName& sender, const std::string& reason);

private:
    struct sender_state {
        std::int64_t last_line_ms = 0;
        std::uint64_t unreported = 0;
    };

    std::function<std::int64_t()> now_ms_;
    std::mutex lock_;
    std::map<std::pair<unsigned long, int>, sender_state> senders_;
};

// "a.b.c.d:port" of an endpoint.
std::string osc_endpoint_text(const IpEndpointName& endpoint);
