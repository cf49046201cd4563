// Where the CPU usage measurement takes its performance-counter snapshots
// from: the system (kvn_proc_perf_data) or a test.
#pragma once
#include "platform/kvn_perf_data.h"

// How the whole machine's load can be measured: through the system object's
// total processor time, through the "_Total" instance of the processor
// object, not at all, or unknown (the platform could not be told).
enum class kvn_perf_platform : int { system_counter = 0, processor_total = 1, unsupported = 2, unknown = 3 };

// Threads: called by whichever thread measures; implementations need not be
// thread-safe beyond what the caller guarantees.
class kvn_perf_data_source {
public:
    virtual ~kvn_perf_data_source() = default;
    // The platform kind, found on each call (implementations may cache it).
    virtual kvn_perf_platform platform() = 0;
    // A snapshot holding the object with that index (none for an unknown one).
    virtual kvn_perf_data_block query(int object_index) = 0;
};
