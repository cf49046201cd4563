// Performance-counter snapshots of this system, read from /proc:
//   processor object: one instance "_Total" whose processor-time counter is
//     the idle time of an average processor (idle + iowait of /proc/stat,
//     divided by the number of processors);
//   process object: one instance per process, named by its command name
//     (/proc/<pid>/stat), with the processor time it used (user + system)
//     and its process identifier. The program's own process is listed first
//     (from /proc/self/stat), so a name lookup finds it before any other
//     process of the same name.
// Times are in 100-ns units; the snapshot's time stamp is the steady clock.
// Other objects are not offered: their snapshot holds no object.
//
// Threads: any thread; the object keeps no state besides constants.
#pragma once
#include <optional>
#include <string>
#include <string_view>

#include "platform/kvn_perf_data_source.h"

class kvn_proc_perf_data : public kvn_perf_data_source {
public:
    kvn_perf_platform platform() override;
    kvn_perf_data_block query(int object_index) override;

    // The name under which this process is listed ("" when /proc cannot be read).
    static std::string own_process_name();

    // Parses /proc/stat: idle + iowait of the "cpu" line (all processors,
    // in clock ticks) and the number of "cpuN" lines. Nothing when the text
    // holds no well-formed "cpu" line or no processor line.
    struct cpu_summary {
        long long idle_ticks = 0;
        int processors = 0;
    };
    static std::optional<cpu_summary> parse_proc_stat(std::string_view text);

    // One line of /proc/<pid>/stat: pid, command name and user + system time
    // in clock ticks. Nothing when the line is malformed.
    struct process_line {
        long long pid = 0;
        std::string name;
        long long cpu_ticks = 0;
    };
    static std::optional<process_line> parse_process_stat(std::string_view line);

private:
    kvn_perf_object processor_object() const;
    kvn_perf_object process_object() const;
};
