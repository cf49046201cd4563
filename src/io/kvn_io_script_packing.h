// The packed form of a mapping line's script, as the "script" attribute of
// an "iomapline" holds it: the script's UTF-8 bytes with a terminating NUL,
// compressed with LZF (a raw stream that stores no size), then Base64
// (standard alphabet, "=" fill, no line breaks).
//
// Reading decodes strict Base64 and decompresses into a buffer that starts
// at four times the decoded size and doubles while it is too small, up to
// kvn_io_script_limit bytes: data that does not decompress within that
// limit, is not LZF or not Base64 gives no script. Scripts of files from
// older systems, stored in windows-1252, are read as that.
#pragma once
#include <cstddef>
#include <optional>
#include <string>

inline constexpr std::size_t kvn_io_script_limit = 1024 * 1024;

std::string pack_io_script(const std::string& script);
// nullopt when the attribute holds no readable script (an empty attribute
// reads as an empty script).
std::optional<std::string> unpack_io_script(const std::string& attribute);
