/*
 * Turns a port name into a device path by parsing the number after the prefix and using it for
 * both the setting key and that setting's default. The parser gives 0 for an unusable name, and
 * the look-up then returns an empty string without reading the configuration.
 */
#include "foundation/system/kvn_serial_device_node.h"

#include <algorithm>
#include <charconv>

#include "foundation/config/kvn_config.h"

namespace {

char ascii_lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool starts_with_ignoring_case(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() && std::equal(prefix.begin(), prefix.end(), text.begin(),
                                                      [](char a, char b) { return ascii_lower(a) == ascii_lower(b); });
}

// n from "COM<n>"; 0 when the name has another form.
int port_number_of(std::string_view port_name) {
    constexpr std::string_view prefix = "COM";
    if (port_name.size() <= prefix.size() || !starts_with_ignoring_case(port_name, prefix)) return 0;
    const std::string_view digits = port_name.substr(prefix.size());
    int number = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
    // Everything after the prefix must parse as a number: "COM3x" stops short of the end,
    // "COM99999999999" overflows, and "COM0" and "COM-1" lie below 1, so all four give 0.
    if (error != std::errc() || end != digits.data() + digits.size() || number < 1) return 0;
    return number;
}

}  // namespace

std::string kvn_settings::serial_device_key(int port_number) { return "com" + std::to_string(port_number); }

std::string kvn_settings::serial_device_default(int port_number) {
    return "/dev/ttyS" + std::to_string(port_number - 1);
}

std::string serial_device_node(kvn_config& config, std::string_view port_name) {
    const int number = port_number_of(port_name);
    if (number == 0) return {};
    // "COM3" reads the key "com3" with the default "/dev/ttyS2".
    return config.get_string(kvn_settings::serial_devices_section, kvn_settings::serial_device_key(number),
                             kvn_settings::serial_device_default(number));
}
