#include "foundation/system/kvn_cpu_usage_average.h"

#include "foundation/system/CCpuUsage.h"
#include "platform/kvn_proc_perf_data.h"

namespace {

// The program's measuring object, built before the entry point.
CCpuUsage program_cpu_usage;
kvn_cpu_usage_average program_cpu_average;

}  // namespace

float kvn_cpu_usage_average::add(float sample) {
    sum_ += sample;
    const float mean = sum_ / static_cast<float>(count_);
    ++count_;
    return mean;
}

float average_process_cpu_usage() {
    // The program's process is looked up under the name this system lists it by.
    static const std::string own_name = kvn_proc_perf_data::own_process_name();
    return program_cpu_average.add(static_cast<float>(program_cpu_usage.get_process_usage(own_name)));
}
