// Which device node serves a serial port name such as "COM1".
//
// Port n (1, 2, ...) is the setting "/serial/devices/" "com<n>", whose
// default is the n-th built-in port, "/dev/ttyS<n-1>"; a USB adapter is
// chosen by setting it to its node, for example "/dev/ttyUSB0" or a
// stable link below /dev/serial/by-id/. Like every setting read, the
// default is written to the store on first use, so config.xml shows the
// key to edit.
#pragma once
#include <string>
#include <string_view>

class kvn_config;

namespace kvn_settings {
inline constexpr std::string_view serial_devices_section = "/serial/devices/";
// "com" followed by the port number in decimal.
std::string serial_device_key(int port_number);
// "/dev/ttyS" followed by port_number - 1.
std::string serial_device_default(int port_number);
}  // namespace kvn_settings

// The node of a port name "COM<n>" (any letter case, n from 1 on). Empty
// for a name of another form.
std::string serial_device_node(kvn_config& config, std::string_view port_name);
