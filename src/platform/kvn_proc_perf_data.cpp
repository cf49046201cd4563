/*
 * Builds performance-counter snapshots from the text of /proc. A query picks an object builder by
 * index; the builder reads stat files whole, hands their text to a static parser and converts the
 * clock ticks it gets back to 100-ns units. The parsers touch no files and answer malformed text
 * with an empty optional, which the builders turn into a missing instance. An unreadable file
 * reads as empty text, which the parsers refuse in the same way.
 */
#include "platform/kvn_proc_perf_data.h"

#include <unistd.h>

#include <cctype>
#include <charconv>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace {

std::string read_small_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return {};
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Splits at blanks; the numbers of /proc are plain decimal.
bool parse_number(std::string_view text, long long& value) {
    // The whole text has to be the number: "12a" stops at the 'a' and is refused, and so is an
    // empty text.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size();
}

// The fields are views into the given text, which has to outlive them.
std::vector<std::string_view> split_blanks(std::string_view text) {
    std::vector<std::string_view> fields;
    std::size_t at = 0;
    while (at < text.size()) {
        while (at < text.size() && std::isspace(static_cast<unsigned char>(text[at]))) ++at;
        const std::size_t start = at;
        while (at < text.size() && !std::isspace(static_cast<unsigned char>(text[at]))) ++at;
        if (at > start) fields.push_back(text.substr(start, at - start));
    }
    return fields;
}

long long clock_ticks_per_second() {
    // The system is asked once, on the first call; 100 stands in when it gives no usable rate, so
    // the divisor is never zero.
    static const long long ticks = [] {
        const long value = ::sysconf(_SC_CLK_TCK);
        return value > 0 ? static_cast<long long>(value) : 100LL;
    }();
    return ticks;
}

// Multiplying before dividing keeps the fractions of a second: at 100 ticks per second, 250 ticks
// become 25'000'000 units, which is 2.5 seconds.
std::int64_t ticks_to_100ns(long long ticks) { return ticks * 10'000'000LL / clock_ticks_per_second(); }

std::int64_t steady_now_100ns() {
    using hundred_ns = std::chrono::duration<std::int64_t, std::ratio<1, 10'000'000>>;
    return std::chrono::duration_cast<hundred_ns>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

kvn_perf_instance process_instance(const kvn_proc_perf_data::process_line& line) {
    // The order of the values has to match counter_indexes in process_object: processor time, then
    // process identifier.
    return {line.name, {ticks_to_100ns(line.cpu_ticks), line.pid}};
}

}  // namespace

kvn_perf_platform kvn_proc_perf_data::platform() {
    return std::ifstream("/proc/stat") ? kvn_perf_platform::processor_total : kvn_perf_platform::unknown;
}

kvn_perf_data_block kvn_proc_perf_data::query(int object_index) {
    kvn_perf_data_block block;
    if (object_index == kvn_perf_index::processor_object) block.objects.push_back(processor_object());
    if (object_index == kvn_perf_index::process_object) block.objects.push_back(process_object());
    // Stamped once the counters are read; a snapshot without objects gets its time as well.
    block.time_100ns = steady_now_100ns();
    return block;
}

std::string kvn_proc_perf_data::own_process_name() {
    const auto line = parse_process_stat(read_small_file("/proc/self/stat"));
    return line ? line->name : std::string();
}

std::optional<kvn_proc_perf_data::cpu_summary> kvn_proc_perf_data::parse_proc_stat(std::string_view text) {
    std::optional<cpu_summary> summary;
    int processors = 0;
    std::istringstream lines{std::string(text)};
    for (std::string line; std::getline(lines, line);) {
        const auto fields = split_blanks(line);
        if (fields.empty() || fields[0].substr(0, 3) != "cpu") continue;
        // A longer name such as "cpu0" counts as one processor when a digit follows the prefix.
        // Its times are skipped because the plain "cpu" line already sums them.
        if (fields[0].size() > 3) {
            if (std::isdigit(static_cast<unsigned char>(fields[0][3]))) ++processors;
            continue;
        }
        // cpu user nice system idle [iowait ...]
        long long idle = 0;
        long long iowait = 0;
        // Idle is the fifth field and required. The sixth, iowait, may be absent and then counts
        // as 0, but a value that is no number spoils the whole result.
        if (fields.size() < 5 || !parse_number(fields[4], idle)) return std::nullopt;
        if (fields.size() > 5 && !parse_number(fields[5], iowait)) return std::nullopt;
        summary = cpu_summary{idle + iowait, 0};
    }
    // Refusing a count of 0 also protects the division by the number of processors in
    // processor_object.
    if (!summary || processors == 0) return std::nullopt;
    summary->processors = processors;
    return summary;
}

std::optional<kvn_proc_perf_data::process_line> kvn_proc_perf_data::parse_process_stat(std::string_view line) {
    // "pid (name) state ppid ...": the name may hold blanks and parentheses,
    // so it ends at the last ')'.
    const auto open = line.find(" (");
    const auto close = line.rfind(')');
    // The last test refuses a ')' that stands before the name could begin. An empty name passes:
    // in "7 () S" the opening is found at 1 and the end at 3, which gives a length of 0.
    if (open == std::string_view::npos || close == std::string_view::npos || close < open + 2) return std::nullopt;
    process_line result;
    if (!parse_number(line.substr(0, open), result.pid)) return std::nullopt;
    result.name = std::string(line.substr(open + 2, close - open - 2));
    // After the name: state (field 3) ... utime (field 14), stime (field 15).
    const auto fields = split_blanks(line.substr(close + 1));
    // The split starts behind the name at field 3, so index n holds field n + 3: index 11 is utime
    // and index 12 is stime.
    long long user = 0;
    long long system = 0;
    if (fields.size() < 13 || !parse_number(fields[11], user) || !parse_number(fields[12], system)) {
        return std::nullopt;
    }
    result.cpu_ticks = user + system;
    return result;
}

kvn_perf_object kvn_proc_perf_data::processor_object() const {
    kvn_perf_object object;
    object.name_index = kvn_perf_index::processor_object;
    object.counter_indexes = {kvn_perf_index::processor_time};
    object.has_instances = true;
    if (const auto summary = parse_proc_stat(read_small_file("/proc/stat"))) {
        // With 4 processors and 100 ticks per second, 8000 idle ticks become 800'000'000 units and
        // then 200'000'000 for each processor, or 20 seconds.
        const std::int64_t idle_per_processor = ticks_to_100ns(summary->idle_ticks) / summary->processors;
        object.instances.push_back({kvn_perf_index::total_instance, {idle_per_processor}});
    }
    return object;
}

kvn_perf_object kvn_proc_perf_data::process_object() const {
    kvn_perf_object object;
    object.name_index = kvn_perf_index::process_object;
    object.counter_indexes = {kvn_perf_index::processor_time, kvn_perf_index::process_id};
    object.has_instances = true;
    const long long own_pid = ::getpid();
    if (const auto own = parse_process_stat(read_small_file("/proc/self/stat"))) {
        object.instances.push_back(process_instance(*own));
    }
    std::error_code ec;
    // The error-code forms end the loop instead of throwing when /proc cannot be listed or a step
    // fails; the instances gathered so far are kept.
    for (fs::directory_iterator it("/proc", ec), end; !ec && it != end; it.increment(ec)) {
        long long pid = 0;
        // Entries whose names are not numbers, such as "self", are no process folders. The own
        // process is skipped because it was already added above and would otherwise be listed
        // twice.
        if (!parse_number(it->path().filename().native(), pid) || pid == own_pid) continue;
        // A process may end between the listing and the read: it is left out.
        if (const auto line = parse_process_stat(read_small_file(it->path() / "stat"))) {
            object.instances.push_back(process_instance(*line));
        }
    }
    return object;
}
