/*
 * Turns growing counters from a performance-data source into percentages. A usage call takes one
 * snapshot, reduces it to a counter value and a time, and advance() divides the growth since the
 * stored sample by the time gone. The system-wide and per-process functions share that one stored
 * sample, so an object has to stay with one measurement: switching would subtract unrelated
 * counters.
 */
#include "foundation/system/CCpuUsage.h"

#include <cmath>

CCpuUsage::CCpuUsage() : source_(&system_source_) {}

// The source is borrowed, not owned, so it must outlive this object.
CCpuUsage::CCpuUsage(kvn_perf_data_source& source) : source_(&source) {}

int CCpuUsage::get_system_usage() {
    const kvn_perf_platform platform = get_platform();
    sample now;
    if (platform == kvn_perf_platform::system_counter) {
        now = take_sample(kvn_perf_index::system_object, kvn_perf_index::system_processor_time, {});
    } else if (platform == kvn_perf_platform::processor_total) {
        now = take_sample(kvn_perf_index::processor_object, kvn_perf_index::processor_time,
                          kvn_perf_index::total_instance);
    } else {
        // Returns before advance(), so the stored baseline stays untouched.
        return -1;
    }
    const auto idle_share = advance(now);
    if (!idle_share) return 0;
    // The counter counts idle time.
    const int usage = static_cast<int>(std::trunc((1.0 - *idle_share) * 100.0 + 0.5));
    // An idle share of 0.873 gives 12.7 + 0.5 = 13.2, cut to 13. Should the idle counter outrun
    // the clock, a share of 1.02 gives -1.5, cut to -1 and raised to 0 here, so that -1 keeps its
    // meaning of an unsupported platform.
    return usage < 0 ? 0 : usage;
}

int CCpuUsage::get_process_usage(std::string_view process_name) {
    return process_usage_from(
        take_sample(kvn_perf_index::process_object, kvn_perf_index::processor_time, process_name));
}

int CCpuUsage::get_process_usage_by_id(std::int64_t process_id) {
    return process_usage_from(take_sample_by_id(process_id));
}

// The counters of /proc cannot be switched off, so there is nothing to do.
bool CCpuUsage::enable_performance_counters(bool) { return true; }

kvn_perf_platform CCpuUsage::get_platform() { return source_->platform(); }

kvn_perf_data_block CCpuUsage::query_performance_data(int object_index) { return source_->query(object_index); }

std::int64_t CCpuUsage::get_counter_value(const kvn_perf_object& object, int counter_index,
                                          std::string_view instance_name) {
    const std::vector<std::int64_t>* block = nullptr;
    if (!object.has_instances) {
        block = &object.counters;
    } else {
        for (const auto& instance : object.instances) {
            // The first instance with the name wins; later ones with the same name are not added
            // to it.
            if (instance.name == instance_name) {
                block = &instance.counters;
                break;
            }
        }
    }
    return block ? counter_in_block(object, counter_index, *block) : -1;
}

std::int64_t CCpuUsage::counter_in_block(const kvn_perf_object& object, int counter_index,
                                         const std::vector<std::int64_t>& block) {
    for (std::size_t position = 0; position < object.counter_indexes.size(); ++position) {
        if (object.counter_indexes[position] == counter_index) {
            // Values lie in the same order as counter_indexes. A block shorter than that list
            // answers -1 instead of being read past its end.
            return position < block.size() ? block[position] : -1;
        }
    }
    return -1;
}

CCpuUsage::sample CCpuUsage::take_sample(int object_index, int counter_index, std::string_view instance_name) {
    const kvn_perf_data_block block = query_performance_data(object_index);
    const kvn_perf_object* object = block.find_object(object_index);
    // A missing object gives 0, which advance() accepts as a value, while a missing instance or
    // counter gives -1, which it rejects. The time comes from the same snapshot as the value, so
    // both ends of an interval match their counters.
    return {object ? get_counter_value(*object, counter_index, instance_name) : 0, block.time_100ns};
}

CCpuUsage::sample CCpuUsage::take_sample_by_id(std::int64_t process_id) {
    const kvn_perf_data_block block = query_performance_data(kvn_perf_index::process_object);
    sample result{0, block.time_100ns};
    const kvn_perf_object* object = block.find_object(kvn_perf_index::process_object);
    if (!object) return result;
    // From here the object exists, so a process that is not found has to read as missing (-1) and
    // not as 0.
    result.value = -1;
    for (const auto& instance : object->instances) {
        if (counter_in_block(*object, kvn_perf_index::process_id, instance.counters) == process_id) {
            result.value = counter_in_block(*object, kvn_perf_index::processor_time, instance.counters);
            break;
        }
    }
    return result;
}

// The new sample replaces the old one even when no share can be given. After a process was missing
// once, the next good sample therefore only sets a baseline, and the one after it yields a share
// again. Example: a counter that grows by 5,000,000 while the time grows by 10,000,000 gives 0.5.
std::optional<double> CCpuUsage::advance(const sample& now) {
    const bool first = first_sample_;
    const sample previous{previous_value_, previous_time_};
    first_sample_ = false;
    previous_value_ = now.value;
    previous_time_ = now.time_100ns;
    if (first || now.value < 0 || previous.value < 0 || now.time_100ns <= previous.time_100ns) return std::nullopt;
    return static_cast<double>(now.value - previous.value) / static_cast<double>(now.time_100ns - previous.time_100ns);
}

int CCpuUsage::process_usage_from(const sample& now) {
    const auto share = advance(now);
    if (!share) return 0;
    // Cuts without rounding, unlike the system figure: a share of 0.129 gives 12, and 2.5 gives
    // 250. A counter that fell, as when a newer process now has the name, would give a negative
    // figure and is reported as 0.
    const int usage = static_cast<int>(std::trunc(*share * 100.0));
    return usage < 0 ? 0 : usage;
}
