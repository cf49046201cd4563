/*
 * Lists the system's IPv4 interfaces and answers questions about addresses against such a list.
 * The functions keep no state: a caller takes a list from ipv4_interfaces and passes it to the
 * lookups. Addresses are turned to host order as they are read, so masks and comparisons work on
 * plain integers.
 */
#include "net/kvn_ipv4_interfaces.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>

#include <algorithm>
#include <memory>

namespace {

constexpr std::uint32_t ipv4_loopback_net = 0x7F000000;
constexpr std::uint32_t ipv4_loopback_mask = 0xFF000000;

bool is_loopback_ipv4(std::uint32_t address) { return (address & ipv4_loopback_mask) == ipv4_loopback_net; }

}  // namespace

std::vector<kvn_ipv4_interface> ipv4_interfaces() {
    std::vector<kvn_ipv4_interface> found;
    ifaddrs* list = nullptr;
    // A failed query gives an empty list, which callers cannot tell from a machine without IPv4
    // interfaces.
    if (::getifaddrs(&list) != 0) return found;
    // Frees the system's list on every way out, also when push_back throws.
    std::unique_ptr<ifaddrs, void (*)(ifaddrs*)> owner(list, ::freeifaddrs);
    for (const ifaddrs* entry = list; entry; entry = entry->ifa_next) {
        // Entries can lack an address or belong to another family. An interface with two IPv4
        // addresses yields two entries.
        if (!entry->ifa_addr || entry->ifa_addr->sa_family != AF_INET) continue;
        kvn_ipv4_interface made;
        made.name = entry->ifa_name ? entry->ifa_name : "";
        made.address = ntohl(reinterpret_cast<const sockaddr_in*>(entry->ifa_addr)->sin_addr.s_addr);
        if (entry->ifa_netmask)
            made.netmask = ntohl(reinterpret_cast<const sockaddr_in*>(entry->ifa_netmask)->sin_addr.s_addr);
        made.loopback = (entry->ifa_flags & IFF_LOOPBACK) != 0;
        made.multicast = (entry->ifa_flags & IFF_MULTICAST) != 0;
        found.push_back(made);
    }
    return found;
}

std::optional<std::uint32_t> parse_ipv4_address(const std::string& text) {
    in_addr parsed{};
    // inet_pton returns 1 only for a valid address, 0 for other text.
    if (::inet_pton(AF_INET, text.c_str(), &parsed) != 1) return std::nullopt;
    return ntohl(parsed.s_addr);
}

std::optional<std::uint32_t> ipv4_directed_broadcast(std::uint32_t address,
                                                     const std::vector<kvn_ipv4_interface>& interfaces) {
    const auto owner = std::find_if(interfaces.begin(), interfaces.end(),
                                    [address](const kvn_ipv4_interface& one) { return one.address == address; });
    if (owner == interfaces.end()) return std::nullopt;
    if (owner->loopback) return ipv4_loopback_net | ~ipv4_loopback_mask;
    // Sets all host bits: 0x0A000105 with netmask 0xFFFFFF00 gives 0x0A0001FF.
    return address | ~owner->netmask;
}

bool is_local_ipv4(std::uint32_t address, const std::vector<kvn_ipv4_interface>& interfaces) {
    // Tested first, so loopback addresses count as local even with an empty list.
    if (is_loopback_ipv4(address)) return true;
    return std::any_of(interfaces.begin(), interfaces.end(),
                       [address](const kvn_ipv4_interface& one) { return one.address == address; });
}
