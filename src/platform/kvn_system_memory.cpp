/*
 * Asks the kernel afresh on each call: /proc text for the named figures and the resident set,
 * sysinfo for free memory. The meminfo reader loads the whole file into a string and passes it to
 * a parser that works on any text, so the parsing itself touches no file. Failure comes back as a
 * value: nothing, 0 or -1.
 */
#include "platform/kvn_system_memory.h"

#include <sys/sysinfo.h>
#include <unistd.h>

#include <cctype>
#include <charconv>
#include <fstream>
#include <sstream>
#include <string>

namespace {

bool is_blank(char c) { return c == ' ' || c == '\t'; }

// The decimal number at the start of text after blanks; nothing when there
// is none or it does not fit.
std::optional<std::uint64_t> leading_number(std::string_view text) {
    std::size_t at = 0;
    while (at < text.size() && is_blank(text[at])) ++at;
    std::uint64_t value = 0;
    const char* first = text.data() + at;
    const auto [end, error] = std::from_chars(first, text.data() + text.size(), value);
    // from_chars reports a number too large for 64 bits as an error, so overflow gives nothing,
    // not a cut value.
    if (error != std::errc() || end == first) return std::nullopt;
    return value;
}

}  // namespace

std::optional<std::uint64_t> kvn_system_memory::parse_meminfo_kilobytes(std::string_view meminfo_text,
                                                                        std::string_view name) {
    std::size_t start = 0;
    while (start < meminfo_text.size()) {
        std::size_t end = meminfo_text.find('\n', start);
        if (end == std::string_view::npos) end = meminfo_text.size();
        const std::string_view line = meminfo_text.substr(start, end - start);
        // Without a final newline end is the text's size, so start passes it and the loop stops.
        start = end + 1;
        // The size test comes first because it keeps line[name.size()] in range.
        if (line.size() <= name.size() || line.substr(0, name.size()) != name || line[name.size()] != ':') continue;
        if (const auto number = leading_number(line.substr(name.size() + 1))) return number;
    }
    return std::nullopt;
}

std::optional<std::uint64_t> kvn_system_memory::meminfo_kilobytes(std::string_view name) {
    std::ifstream meminfo("/proc/meminfo");
    if (!meminfo) return std::nullopt;
    std::ostringstream text;
    text << meminfo.rdbuf();
    return parse_meminfo_kilobytes(text.str(), name);
}

std::uint64_t kvn_system_memory::free_bytes() {
    struct sysinfo info {};
    if (::sysinfo(&info) != 0) return 0;
    // Freeram counts units of mem_unit bytes; widening first keeps the product in 64 bits.
    return static_cast<std::uint64_t>(info.freeram) * info.mem_unit;
}

std::int64_t kvn_system_memory::resident_set_bytes() {
    std::ifstream statm("/proc/self/statm");
    long long total_pages = 0;
    long long resident_pages = 0;
    if (!(statm >> total_pages >> resident_pages)) return -1;
    // Statm counts pages: 2560 resident pages of 4096 bytes give 10485760.
    return resident_pages * static_cast<std::int64_t>(::sysconf(_SC_PAGESIZE));
}
