// CPU usage: the measurement logic on scripted counter snapshots, the
// running mean, and the real /proc readings of a process with a busy thread.
#include <gtest/gtest.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <deque>
#include <map>
#include <thread>

#include "foundation/system/CCpuUsage.h"
#include "foundation/system/kvn_cpu_usage_average.h"
#include "platform/kvn_proc_perf_data.h"

namespace {

namespace idx = kvn_perf_index;

// Hands out scripted snapshots, one per query of an object, in order.
class scripted_perf_data : public kvn_perf_data_source {
public:
    // processor_total is the default because the system usage test scripts only the processor
    // object; with system_counter the system object is queried instead.
    kvn_perf_platform kind = kvn_perf_platform::processor_total;
    std::map<int, std::deque<kvn_perf_data_block>> blocks;
    std::vector<int> queried;

    kvn_perf_platform platform() override { return kind; }
    // The index is recorded before the script is looked at, so a query with nothing left to hand
    // out still shows in queried. Such a query, or one for an object never scripted, gets a
    // default-constructed block.
    kvn_perf_data_block query(int object_index) override {
        queried.push_back(object_index);
        auto& queue = blocks[object_index];
        if (queue.empty()) return {};
        kvn_perf_data_block block = queue.front();
        queue.pop_front();
        return block;
    }

    // The "_Total" processor instance with that idle time.
    void add_processor(std::int64_t time, std::int64_t idle) {
        // The flag true goes with values held by instances, so the object's own value list stays
        // empty. An instance's values stand in the order of the counter indexes, here just one.
        kvn_perf_object object{idx::processor_object, {idx::processor_time}, true, {}, {{"_Total", {idle}}}};
        blocks[idx::processor_object].push_back({time, {object}});
    }
    // Processes as (name, processor time, id).
    void add_processes(std::int64_t time, std::vector<std::tuple<std::string, std::int64_t, std::int64_t>> list) {
        kvn_perf_object object{idx::process_object, {idx::processor_time, idx::process_id}, true, {}, {}};
        // The order {cpu, id} has to match {processor_time, process_id} above, because a value is
        // found by the position of its counter index.
        for (auto& [name, cpu, id] : list) object.instances.push_back({name, {cpu, id}});
        blocks[idx::process_object].push_back({time, {object}});
    }
};

// Used both as elapsed time and as processor time, so a processor time delta of one second over
// one second of time is 100 percent.
constexpr std::int64_t second = 10'000'000;  // in 100-ns units

}  // namespace

TEST(CpuUsage, SystemUsageCountsTheIdleCounterAsIdleTime) {
    struct usage_case {
        std::int64_t idle_delta;
        int expected;
    };
    // The first case idles 2,500,000 of 10,000,000 units, 25 percent, which leaves 75. The last
    // two pin the rounding: 50,000 idle units leave exactly 99.5 percent and give 100, while one
    // unit more falls just below the half and gives 99.
    for (auto [idle_delta, expected] : {usage_case{second / 4, 75}, usage_case{0, 100}, usage_case{second, 0},
                                        usage_case{second * 2, 0},  // more idle than time: not negative
                                        usage_case{second / 200, 100}, usage_case{second / 200 + 1, 99}}) {
        scripted_perf_data data;
        // Both counters start away from zero, so the expected values come out only if usage is
        // taken from differences between snapshots.
        data.add_processor(5 * second, 1000);
        data.add_processor(6 * second, 1000 + idle_delta);
        CCpuUsage usage(data);
        EXPECT_EQ(usage.get_system_usage(), 0) << "the first call takes the baseline";
        EXPECT_EQ(usage.get_system_usage(), expected) << idle_delta;
    }
}

TEST(CpuUsage, PlatformsWithoutMachineCountersAnswerMinusOne) {
    for (auto kind : {kvn_perf_platform::unsupported, kvn_perf_platform::unknown}) {
        scripted_perf_data data;
        data.kind = kind;
        CCpuUsage usage(data);
        EXPECT_EQ(usage.get_system_usage(), -1);
        // The -1 has to come from the platform kind alone, without any query of the source.
        EXPECT_TRUE(data.queried.empty());
    }
    scripted_perf_data data;
    data.kind = kvn_perf_platform::system_counter;
    CCpuUsage usage(data);
    // No block is scripted for this call, so its result is left unchecked; what counts is which
    // object it asks for.
    usage.get_system_usage();
    EXPECT_EQ(data.queried, std::vector<int>{idx::system_object});
}

TEST(CpuUsage, ProcessUsageIsAShareOfOneProcessorAndMayPassHundred) {
    scripted_perf_data data;
    data.add_processes(0, {{"other", 0, 7}, {"KVN", 0, 42}});
    // KVN gains 15,000,000 units in 10,000,000 units of time, hence 150: two threads on two
    // processors can do that, so the result is not capped at 100.
    data.add_processes(second, {{"other", second / 2, 7}, {"KVN", second + second / 2, 42}});
    // The gain here is 123,456 units over one second, 1.23 percent, reported as the whole number
    // 1. It is measured from the second snapshot, so each call moves the baseline on.
    data.add_processes(2 * second, {{"other", second / 2, 7}, {"KVN", second + second / 2 + 123'456, 42}});
    CCpuUsage by_name(data);
    EXPECT_EQ(by_name.get_process_usage("KVN"), 0);
    EXPECT_EQ(by_name.get_process_usage("KVN"), 150);
    EXPECT_EQ(by_name.get_process_usage("KVN"), 1) << "truncated, not rounded";

    // The three calls above used up the three earlier snapshots, so by_id starts on a fresh
    // script. Leftover blocks would be handed to it first and shift its baseline.
    data.add_processes(0, {{"other", 0, 7}, {"KVN", 0, 42}});
    data.add_processes(second, {{"other", second / 4, 7}, {"KVN", second, 42}});
    CCpuUsage by_id(data);
    EXPECT_EQ(by_id.get_process_usage_by_id(7), 0);
    // Id 7 belongs to "other", which gained 2,500,000 of 10,000,000 units. KVN would give 100, so
    // the value also shows that the right instance was picked.
    EXPECT_EQ(by_id.get_process_usage_by_id(7), 25);
}

TEST(CpuUsage, MissingCountersAndInstancesGiveZeroUsage) {
    scripted_perf_data data;
    data.add_processes(0, {{"KVN", 0, 42}});
    data.add_processes(second, {{"KVN", second, 42}});
    CCpuUsage usage(data);
    usage.get_process_usage("kvn");  // instance names are case-sensitive
    // KVN used a full second in between, so a match that ignored case would give 100 here. The two
    // calls also empty the queue for the next part.
    EXPECT_EQ(usage.get_process_usage("kvn"), 0);

    // The instance appears after a missing sample: no usage from -1 to a value.
    data.add_processes(0, {});
    // The first snapshot has no instance, so its counter reads as missing. Taking a difference
    // from it to 5 seconds would give about 500 percent; instead the second call answers 0 and
    // becomes the baseline, and the third measures half a second of work as 50.
    data.add_processes(second, {{"KVN", 5 * second, 42}});
    data.add_processes(2 * second, {{"KVN", 5 * second + second / 2, 42}});
    CCpuUsage late(data);
    EXPECT_EQ(late.get_process_usage_by_id(42), 0);
    EXPECT_EQ(late.get_process_usage_by_id(42), 0);
    EXPECT_EQ(late.get_process_usage_by_id(42), 50);

    // No time between two samples.
    data.add_processes(second, {{"KVN", 0, 42}});
    // The time stamp repeats while the processor time grows by a second. The elapsed time is then
    // zero and cannot be divided by, and the answer is 0.
    data.add_processes(second, {{"KVN", second, 42}});
    CCpuUsage still(data);
    still.get_process_usage("KVN");
    EXPECT_EQ(still.get_process_usage("KVN"), 0);
}

TEST(CpuUsage, CounterValuesAreFoundByIndexAndInstanceName) {
    // Two entries are there for the edge cases: "b" occurs twice and the first one wins, giving 20
    // and not 30, and "short" has one value for two counters, so asking for its id gives -1 and
    // does not read past the end.
    const kvn_perf_object processes{idx::process_object,
                                    {idx::processor_time, idx::process_id},
                                    true,
                                    {},
                                    {{"a", {10, 1}}, {"b", {20, 2}}, {"b", {30, 3}}, {"short", {40}}}};
    // An object without instances keeps its values itself, here 99, and the instance name passed
    // in makes no difference.
    const kvn_perf_object system{idx::system_object, {idx::system_processor_time}, false, {99}, {}};
    struct lookup {
        const kvn_perf_object* object;
        int counter;
        const char* instance;
        std::int64_t expected;
    };
    for (auto [object, counter, instance, expected] :
         {lookup{&processes, idx::processor_time, "b", 20}, lookup{&processes, idx::process_id, "a", 1},
          lookup{&processes, idx::processor_time, "c", -1}, lookup{&processes, 240, "a", -1},
          lookup{&processes, idx::process_id, "short", -1}, lookup{&system, idx::system_processor_time, "", 99},
          lookup{&system, idx::system_processor_time, "ignored", 99}, lookup{&system, 6, "", -1}}) {
        EXPECT_EQ(CCpuUsage::get_counter_value(*object, counter, instance), expected) << counter << instance;
    }
}

TEST(CpuUsage, RunningMeanOfSamples) {
    kvn_cpu_usage_average mean;
    EXPECT_FLOAT_EQ(mean.add(0), 0);
    EXPECT_FLOAT_EQ(mean.add(10), 5);
    // The sum 0 + 10 + 20 over three samples is 10. Averaging the previous mean with the new
    // sample would give 12.5, so this call tells the two methods apart.
    EXPECT_FLOAT_EQ(mean.add(20), 10);
}

TEST(ProcPerfData, ParsesProcStat) {
    const auto summary = kvn_proc_perf_data::parse_proc_stat(
        "cpu  100 5 50 1000 20 1 2 0 0 0\ncpu0 50 2 25 500 10 1 1 0 0 0\ncpu1 50 3 25 500 10 0 1 0 0 0\n"
        "intr 12345 0 0\nctxt 999\n");
    ASSERT_TRUE(summary);
    // Idle ticks are the fourth and fifth numbers of the summary line, idle 1000 plus I/O wait 20.
    EXPECT_EQ(summary->idle_ticks, 1020);
    // Only the numbered cpu0 and cpu1 lines count as processors, not the summary line.
    EXPECT_EQ(summary->processors, 2);
    // In order: no text, too few numbers, a number that is not one, no numbered processor line,
    // and no cpu line at all.
    for (const char* broken :
         {"", "cpu  100 5 50\ncpu0 1 2 3 4\n", "cpu  1 2 3 x 5\ncpu0 1 2 3 4\n", "cpu  1 2 3 4 5\n", "intr 1 2 3\n"}) {
        EXPECT_FALSE(kvn_proc_perf_data::parse_proc_stat(broken)) << broken;
    }
}

TEST(ProcPerfData, ParsesProcessStatLinesWithAwkwardNames) {
    struct line_case {
        const char* line;
        long long pid;
        const char* name;
        long long ticks;
    };
    // The ticks are user plus system time, the eleventh and twelfth numbers after the state
    // letter: 30 + 12 = 42 in the first line. A name may itself hold parentheses and spaces, so it
    // runs to the last closing one. The third line has an empty name and ends right after the
    // system time, the shortest form accepted.
    for (auto [line, pid, name, ticks] :
         {line_case{"1234 (KVN) S 1 1234 1234 0 -1 4194560 100 0 0 0 30 12 0 0 20 0 5 0", 1234, "KVN", 42},
          line_case{"77 (a) b (c)) R 1 2 3 4 5 6 7 8 9 10 7 8 0 0\n", 77, "a) b (c)", 15},
          line_case{"5 () S 1 2 3 4 5 6 7 8 9 10 1 1", 5, "", 2}}) {
        const auto parsed = kvn_proc_perf_data::parse_process_stat(line);
        ASSERT_TRUE(parsed) << line;
        EXPECT_EQ(parsed->pid, pid);
        EXPECT_EQ(parsed->name, name);
        EXPECT_EQ(parsed->cpu_ticks, ticks);
    }
    // These lack the parentheses, a numeric id, the system time and the closing parenthesis, in
    // that order.
    for (const char* broken : {"", "1234 KVN S 1 2", "x (KVN) S 1 2 3 4 5 6 7 8 9 10 30 12",
                               "1234 (KVN) S 1 2 3 4 5 6 7 8 9 10 30", "1234 (KVN S 1 2 3 4 5 6 7 8 9 10 3 1"}) {
        EXPECT_FALSE(kvn_proc_perf_data::parse_process_stat(broken)) << broken;
    }
}

namespace {

// This clock adds up the processor time of all threads of the process, so the spinner counts
// although the main thread does the asking.
double process_cpu_seconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// Keeps one thread spinning for its lifetime.
class busy_thread {
public:
    busy_thread()
        : thread_([this] {
              // Relaxed order is enough because the flag guards no other data; being atomic, it is
              // sure to be seen in the end.
              while (!stop_.load(std::memory_order_relaxed)) {
              }
          }) {}
    ~busy_thread() {
        // The flag has to be set before the join, or the join would wait forever. Without the
        // join, destroying a running std::thread would end the program.
        stop_ = true;
        thread_.join();
    }

private:
    // Declared before thread_ because members are built in that order: the thread reads the flag
    // as soon as it starts.
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

}  // namespace

// The machine may be loaded by others: the reading is compared with the
// processor time the process really got over the same interval, and "high"
// is a generous floor for one spinning thread.
TEST(ProcPerfData, BusyThreadReadsHigh) {
    ASSERT_EQ(kvn_proc_perf_data().platform(), kvn_perf_platform::processor_total);
    const std::string own_name = kvn_proc_perf_data::own_process_name();
    ASSERT_FALSE(own_name.empty());
    average_process_cpu_usage();  // the baseline (the first sample of a run is 0)

    // Each object takes its own baseline, so the readings by name, by id and of the machine do not
    // disturb each other.
    CCpuUsage by_name;
    CCpuUsage by_id;
    CCpuUsage machine;
    // Started before the baselines are taken, so the thread is spinning, or at least ready to run,
    // over the whole interval.
    busy_thread spinner;
    EXPECT_EQ(by_name.get_process_usage(own_name), 0);
    EXPECT_EQ(by_id.get_process_usage_by_id(::getpid()), 0);
    EXPECT_EQ(machine.get_system_usage(), 0);
    const double cpu_start = process_cpu_seconds();
    const auto wall_start = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(std::chrono::milliseconds(600));
    const int name_usage = by_name.get_process_usage(own_name);
    const int id_usage = by_id.get_process_usage_by_id(::getpid());
    const int system_usage = machine.get_system_usage();
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wall_start).count();
    // For example, 0.6 s of processor time in 0.6 s of wall time is 100. The reference interval
    // starts just after the baselines and ends just after the readings; the 15 points allowed
    // below cover that offset.
    const double reference = (process_cpu_seconds() - cpu_start) / wall * 100.0;

    // A machine busy with other work may give the spinner less than a
    // quarter of a processor: then half of what it got counts as high.
    EXPECT_GE(name_usage, std::min(25.0, reference / 2)) << "reference " << reference;
    EXPECT_NEAR(name_usage, reference, 15.0);
    EXPECT_NEAR(id_usage, reference, 15.0);
    // Other programs add to the machine's load by an unknown amount, so only the range can be
    // checked.
    EXPECT_GE(system_usage, 0);
    EXPECT_LE(system_usage, 100);
    // With a baseline sample of 0 and a busy one near 100 the mean is about 50, which leaves room
    // above 10 for a loaded machine.
    EXPECT_GT(average_process_cpu_usage(), 10.0f) << "the mean includes the busy interval";
}
