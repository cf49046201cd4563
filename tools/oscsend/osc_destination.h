// Where oscsend sends to, as the configuration file "data.cfg" gives it.
#pragma once
#include <optional>
#include <string>

namespace oscsend {

struct osc_destination {
    std::string host;  // a name or a numeric IPv4 address
    std::string port;  // UDP port, as text
};

// Reads the libconfig file at path. Only when both top-level settings
// "server" and "port" are there as strings does it give a destination; a
// missing or unreadable file, a syntax error or a port written as a number
// give nothing.
std::optional<osc_destination> read_destination_file(const std::string& path);

}  // namespace oscsend
