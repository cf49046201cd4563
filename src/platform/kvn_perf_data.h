// A snapshot of the system's performance counters in the shape the CPU
// usage measurement walks: objects, each with counter definitions and either
// one counter block of its own or named instances with one block each.
// Objects and counters are addressed by the standard name indexes below.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace kvn_perf_index {
inline constexpr int system_object = 2;
inline constexpr int process_object = 230;
inline constexpr int processor_object = 238;
inline constexpr int processor_time = 6;  // 100-ns units; idle time for processors
inline constexpr int system_processor_time = 240;
inline constexpr int process_id = 784;
inline constexpr const char* total_instance = "_Total";
}  // namespace kvn_perf_index

struct kvn_perf_instance {
    std::string name;
    std::vector<std::int64_t> counters;  // one value per counter definition of the object
};

struct kvn_perf_object {
    int name_index = 0;
    std::vector<int> counter_indexes;  // the counter definitions, in order
    bool has_instances = false;
    std::vector<std::int64_t> counters;  // the object's own block when it has no instances
    std::vector<kvn_perf_instance> instances;
};

struct kvn_perf_data_block {
    std::int64_t time_100ns = 0;  // when the snapshot was taken, 100-ns units
    std::vector<kvn_perf_object> objects;

    // The object with that name index; nullptr when the snapshot lacks it.
    const kvn_perf_object* find_object(int name_index) const {
        for (const auto& object : objects) {
            if (object.name_index == name_index) return &object;
        }
        return nullptr;
    }
};
