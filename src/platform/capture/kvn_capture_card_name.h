// kvn_capture_card_name: a device name as a driver or the fake device list
// gives it, made safe to show and to store: the bytes up to the first NUL
// (at most max_bytes), every byte that is not part of valid UTF-8 and every
// control character replaced by '?', blanks trimmed at both ends.
#pragma once
#include <cstddef>
#include <string>

std::string kvn_capture_card_name(const char* bytes, std::size_t max_bytes);
