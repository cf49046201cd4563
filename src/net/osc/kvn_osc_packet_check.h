// osc_packet_fault: the structural check of one received OSC datagram
// before it is queued. A packet that passes can be walked by the packet
// parser without reading past its end: every size, string, padding byte and
// type tag is checked, nested bundles included. Bundle time tags are not
// looked at.
//
// Threads: any (pure function).
#pragma once
#include <cstddef>
#include <optional>
#include <string>

// Why the packet is malformed, or nothing when it is sound.
std::optional<std::string> osc_packet_fault(const char* data, std::size_t size);
