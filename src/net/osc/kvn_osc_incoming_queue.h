// kvn_osc_incoming_queue: the received OSC packets on their way from the
// receiving threads (network, serial line, text input) to the GUI thread's
// drain. Bounded by the bytes it holds: a packet that would pass the bound
// is dropped and counted.
//
// Threads: push from any thread; take_all and the drop count on the GUI
// thread. One lock guards everything; a taker moves the packets out under
// it and works on them after releasing it, so pushing never waits for
// dispatch.
#pragma once
#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <vector>

#include <ip/IpEndpointName.h>

struct kvn_osc_received_packet {
    std::vector<char> bytes;
    IpEndpointName sender;
};

class kvn_osc_incoming_queue {
public:
    static constexpr std::size_t default_byte_bound = std::size_t{64} << 20;

    explicit kvn_osc_incoming_queue(std::size_t byte_bound = default_byte_bound) : byte_bound_(byte_bound) {}

    // Copies the packet in. False when it was dropped: the bound was
    // reached or its copy could not be allocated ("IO013: No memory left to
    // create osc packet" is logged then).
    bool push(const char* data, std::size_t size, const IpEndpointName& sender);
    // Moves every waiting packet out, oldest first.
    std::deque<kvn_osc_received_packet> take_all();
    // The packets dropped at the bound since the last call.
    std::uint64_t take_dropped_count();

    std::size_t packet_count() const;

private:
    mutable std::mutex lock_;
    std::deque<kvn_osc_received_packet> packets_;
    std::size_t bytes_ = 0;
    std::size_t byte_bound_;
    std::uint64_t dropped_ = 0;
};
