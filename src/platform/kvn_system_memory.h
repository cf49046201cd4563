// Memory figures as the kernel reports them: the machine's, from the lines
// "<Name>: <number> kB" of /proc/meminfo and, where that file has nothing,
// the kernel's count of free memory; and the resident set of this process.
// The program's one reader of /proc/meminfo.
//
// Threads: any thread; nothing is kept between calls.
#pragma once
#include <cstdint>
#include <optional>
#include <string_view>

class kvn_system_memory {
public:
    // The number of the first line of meminfo_text that reads "<name>:",
    // blanks and a decimal number (the unit that follows is not looked at);
    // lines of another name or without a number are passed over. Nothing
    // when no line fits.
    static std::optional<std::uint64_t> parse_meminfo_kilobytes(std::string_view meminfo_text, std::string_view name);

    // The same from /proc/meminfo; nothing when it cannot be read either.
    static std::optional<std::uint64_t> meminfo_kilobytes(std::string_view name);

    // The machine's free memory in bytes as the kernel counts it (without
    // caches that could be given back); 0 when it cannot be told.
    static std::uint64_t free_bytes();

    // This process's resident set in bytes; -1 when it cannot be read.
    static std::int64_t resident_set_bytes();
};
