// Processor load of the whole machine or of one process, in percent, over
// the interval since the previous call. One object measures one thing: its
// first call of any usage function only takes the baseline and answers 0.
//
// The snapshots come from a performance-data source: the system's
// (kvn_proc_perf_data, the object's own) unless a test hands in its own.
//
// Threads: not thread-safe; the program measures on the GUI thread only.
#pragma once
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/kvn_perf_data_source.h"
#include "platform/kvn_proc_perf_data.h"

class CCpuUsage {
public:
    CCpuUsage();
    explicit CCpuUsage(kvn_perf_data_source& source);
    virtual ~CCpuUsage() = default;
    CCpuUsage(const CCpuUsage&) = delete;
    CCpuUsage& operator=(const CCpuUsage&) = delete;

    // Percent of the whole machine's processor time that was busy; -1 where
    // the platform cannot measure the whole machine.
    int get_system_usage();
    // Percent of one processor's time that the named process used (more than
    // 100 when it keeps several processors busy).
    int get_process_usage(std::string_view process_name);
    // The same for the process with that identifier.
    int get_process_usage_by_id(std::int64_t process_id);

    // Switches the system's counters on or off where the system allows it;
    // those of this system are always on. True.
    bool enable_performance_counters(bool enable);
    kvn_perf_platform get_platform();
    kvn_perf_data_block query_performance_data(int object_index);
    // The counter of that index for the named instance (ignored for an
    // object without instances); -1 when the counter or instance is missing.
    static std::int64_t get_counter_value(const kvn_perf_object& object, int counter_index,
                                          std::string_view instance_name);

private:
    // The counter of that index in one counter block; -1 when the object
    // does not define it.
    static std::int64_t counter_in_block(const kvn_perf_object& object, int counter_index,
                                         const std::vector<std::int64_t>& block);

    struct sample {
        std::int64_t value = 0;
        std::int64_t time_100ns = 0;
    };
    sample take_sample(int object_index, int counter_index, std::string_view instance_name);
    sample take_sample_by_id(std::int64_t process_id);
    // The share (0..n) of the interval since the previous sample that the
    // counter advanced, and the sample stored as the new previous one.
    // Nothing on the first sample, when either value is missing (-1) or when
    // no time passed.
    std::optional<double> advance(const sample& now);
    int process_usage_from(const sample& now);

    bool first_sample_ = true;
    std::int64_t previous_value_ = 0;
    std::int64_t previous_time_ = 0;
    kvn_proc_perf_data system_source_;
    kvn_perf_data_source* source_;
};
