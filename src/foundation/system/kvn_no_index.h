// The number that stands for "no index" all through the program: a widget
// without a target index, an address token that names no element (read as
// "the active or selected one"), no object under the pointer, an item that
// was never chosen. Shows, keystone files and remote peers hold it as it
// stands.
#pragma once
#include <cstdint>

inline constexpr std::int32_t kvn_no_index = -33;
