// kvn_ipv4_interfaces: the IPv4 addresses of this machine's network
// interfaces, read from the system each time it is asked.
//
// Threads: any.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct kvn_ipv4_interface {
    std::string name;
    std::uint32_t address = 0;  // host order
    std::uint32_t netmask = 0;  // host order
    bool loopback = false;
    bool multicast = false;
};

std::vector<kvn_ipv4_interface> ipv4_interfaces();

// The address in text ("a.b.c.d") in host order; nothing for other text.
std::optional<std::uint32_t> parse_ipv4_address(const std::string& text);

// The directed broadcast of the interface that owns address (host order):
// 127.255.255.255 on the loopback interface, the interface's own (address
// and netmask) on any other, also for a loopback-range address there;
// nothing when no interface of this machine has that address.
std::optional<std::uint32_t> ipv4_directed_broadcast(std::uint32_t address,
                                                     const std::vector<kvn_ipv4_interface>& interfaces);

// True for 127.0.0.0/8 and every address of interfaces.
bool is_local_ipv4(std::uint32_t address, const std::vector<kvn_ipv4_interface>& interfaces);
