// kvn_osc_ping: one ICMP echo to an IPv4 address (RFC 792), timed on the
// steady clock. It opens an ICMP datagram socket, which needs no privilege
// where net.ipv4.ping_group_range holds the process's group, else a raw ICMP
// socket (root or CAP_NET_RAW); without either there is no ping. Only the
// echo reply from the address with this request's identifier and sequence
// number counts as the answer; anything else arriving is read past until
// the timeout.
//
// Threads: any; each call has its own socket.
#pragma once
#include <chrono>
#include <cstdint>
#include <string>

class kvn_osc_ping {
public:
    enum class outcome {
        answered,
        timed_out,
        no_socket,  // neither socket kind may be opened here
        send_failed,
    };
    struct result {
        outcome what = outcome::timed_out;
        std::int32_t echo_us = 0;  // request to answer, when answered
        std::string error;         // the system's reason, for the failures
    };

    // address: IPv4 in host order.
    static result echo(std::uint32_t address, std::uint16_t sequence, std::chrono::milliseconds timeout);

    // The RFC 1071 checksum of bytes.
    static std::uint16_t checksum(const unsigned char* bytes, std::size_t size);
};
