// Frame pacing of the real frame clock: kvn_timer on PortTime with the
// bench's kvn_frame_clock posts frame events to a queue; a consumer thread
// stands in for the GUI thread, takes each frame's times with
// kvn_frame_timing, does the frame's pacing sleep and records the steady
// clock as the swap. 1,000 frames at 30 and at 60 frames a second.
//
// Goals, each printed PASS or FAIL after the runs:
//   mean swap interval within 1 % of 1000 / rate;
//   p99 of |swap interval - 1000 / rate| <= 1 ms + 2 x the p99 wake-up
//     latency that cyclictest measures on this machine (without it: FAIL);
//   CPU time of the clock thread at most twice that of an empty 1 ms
//     PortTime callback over the same time.
//
// The settings store lives in a throw-away home for the run.
#include <benchmark/benchmark.h>

#include "kvn_bench_home.h"

#include <porttime.h>
#include <stdlib.h>
#include <sys/resource.h>

#include <wx/init.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/kvn_frame_clock.h"
#include "app/kvn_frame_timing.h"
#include "app/kvn_timer.h"
#include "audio/kvn_audiomanager.h"
#include "foundation/config/kvn_config.h"
#include "foundation/system/kvn_shell_state.h"
#include "foundation/system/kvn_sleep.h"

namespace {

constexpr int frames_per_run = 1'000;

double thread_cpu_ms() {
    rusage usage{};
    getrusage(RUSAGE_THREAD, &usage);
    return (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 +
           (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
}

// CPU time of the thread that calls sample(), from its first sample to
// its last one.
struct thread_cpu_meter {
    std::atomic<double> first{-1.0};
    std::atomic<double> last{0.0};
    void sample() {
        const double now = thread_cpu_ms();
        double unset = -1.0;
        first.compare_exchange_strong(unset, now);
        last.store(now);
    }
    double used_ms() const { return first.load() < 0.0 ? 0.0 : last.load() - first.load(); }
};

// The frame events between the clock thread and the consumer.
class frame_queue {
public:
    void post() {
        {
            const std::lock_guard guard(lock_);
            ++events_;
        }
        ready_.notify_one();
    }
    // False once stopped.
    bool take() {
        std::unique_lock guard(lock_);
        ready_.wait(guard, [this] { return events_ > 0 || stopped_; });
        if (stopped_) return false;
        --events_;
        return true;
    }
    void stop() {
        {
            const std::lock_guard guard(lock_);
            stopped_ = true;
        }
        ready_.notify_all();
    }

private:
    std::mutex lock_;
    std::condition_variable ready_;
    int events_ = 0;
    bool stopped_ = false;
};

// The consumer: one frame per event, as the canvas draws it, until it has
// swapped `frames` frames.
std::vector<double> consume_frames(kvn_frame_clock& clock, frame_queue& queue, int frame_rate, int frames) {
    kvn_frame_timing timing;
    std::vector<double> swaps;
    swaps.reserve(static_cast<std::size_t>(frames));
    while (static_cast<int>(swaps.size()) < frames && queue.take()) {
        if (!clock.frame_started()) continue;
        const kvn_frame_begin begin = timing.begin_frame(clock.target(), true, frame_rate, false);
        if (begin.draw) {
            kvn_sleep_us(kvn_pacing_sleep_us(kvn_shell::engine_time_ms(), kvn_audiomanager::clock_ms()));
            swaps.push_back(kvn_audiomanager::clock_ms());
        }
        clock.frame_finished();
        clock.mark_consumed();
    }
    return swaps;
}

struct pacing_result {
    int frame_rate = 0;
    double nominal_ms = 0.0;
    double mean_interval_ms = 0.0;
    double p99_deviation_ms = 0.0;
    double seconds = 0.0;
    double clock_cpu_ms = 0.0;
    double empty_callback_cpu_ms = 0.0;
};

double percentile(std::vector<double> values, double fraction) {
    if (values.empty()) return 0.0;
    std::sort(values.begin(), values.end());
    const auto index = static_cast<std::size_t>(std::ceil(fraction * static_cast<double>(values.size()))) - 1;
    return values[std::min(index, values.size() - 1)];
}

void summarise_swaps(const std::vector<double>& swaps, pacing_result& r) {
    std::vector<double> deviations;
    for (std::size_t i = 1; i < swaps.size(); ++i)
        deviations.push_back(std::abs(swaps[i] - swaps[i - 1] - r.nominal_ms));
    r.mean_interval_ms = (swaps.back() - swaps.front()) / static_cast<double>(swaps.size() - 1);
    r.p99_deviation_ms = percentile(deviations, 0.99);
    r.seconds = (swaps.back() - swaps.front()) / 1000.0;
}

thread_cpu_meter* empty_meter = nullptr;
std::atomic<int> empty_calls{0};

void empty_callback(PtTimestamp, void*) {
    // Sampled once in 100 calls, so the measuring costs next to nothing.
    if (empty_calls.fetch_add(1, std::memory_order_relaxed) % 100 == 0) empty_meter->sample();
}

// CPU time of an empty 1 ms PortTime callback over `seconds`.
double empty_callback_cpu_ms(double seconds) {
    thread_cpu_meter meter;
    empty_meter = &meter;
    empty_calls.store(0);
    Pt_Start(1, empty_callback, nullptr);
    kvn_sleep_us(static_cast<std::int64_t>(seconds * 1e6));
    Pt_Stop();
    return meter.used_ms();
}

pacing_result run_pacing(int frame_rate) {
    pacing_result r;
    r.frame_rate = frame_rate;
    r.nominal_ms = kvn_frame_interval_ms(frame_rate);
    kvn_config config{kvn_config::user_file_path()};
    config.set(kvn_settings::performance_framerate, frame_rate);
    kvn_frame_clock clock;
    kvn_shell::set_canvas_size(1920, 1080);

    frame_queue queue;
    thread_cpu_meter clock_meter;
    std::vector<double> swaps;
    {
        kvn_timer timer(clock, config, [&] {
            clock_meter.sample();
            queue.post();
        });
        std::thread consumer([&] { swaps = consume_frames(clock, queue, frame_rate, frames_per_run); });
        timer.activate();
        timer.Notify();  // starts PortTime, as the canvas does
        consumer.join();
        timer.deactivate();
    }
    queue.stop();
    Pt_Stop();  // the empty callback takes the timer thread next
    kvn_shell::set_canvas_size(0, 0);

    summarise_swaps(swaps, r);
    r.clock_cpu_ms = clock_meter.used_ms();
    r.empty_callback_cpu_ms = empty_callback_cpu_ms(r.seconds);
    return r;
}

std::vector<pacing_result> results;

void bm_frame_pacing(benchmark::State& state) {
    pacing_result r;
    for (auto _ : state) r = run_pacing(static_cast<int>(state.range(0)));
    state.counters["mean_interval_ms"] = r.mean_interval_ms;
    state.counters["p99_deviation_ms"] = r.p99_deviation_ms;
    state.counters["clock_cpu_ms"] = r.clock_cpu_ms;
    state.counters["empty_cb_cpu_ms"] = r.empty_callback_cpu_ms;
    results.push_back(r);
}

// The p99 wake-up latency in microseconds from cyclictest's histogram
// (one line per microsecond: "bucket count"; overflows lie beyond it).
std::optional<double> cyclictest_p99_us() {
    constexpr int buckets = 2'000;
    FILE* pipe = popen("cyclictest -q --default-system -i 1000 -l 2000 -h 2000 2>/dev/null", "r");
    if (!pipe) return std::nullopt;
    std::vector<long> counts(buckets, 0);
    long overflows = 0;
    bool histogram = false;
    char line[4096];
    while (std::fgets(line, sizeof line, pipe)) {
        int bucket = 0;
        long count = 0;
        if (std::sscanf(line, "%d %ld", &bucket, &count) == 2 && line[0] != '#') {
            if (bucket >= 0 && bucket < buckets) counts[static_cast<std::size_t>(bucket)] = count;
            histogram = true;
        } else {
            std::sscanf(line, "# Histogram Overflows: %ld", &overflows);
        }
    }
    if (pclose(pipe) != 0 || !histogram) return std::nullopt;
    long total = overflows;
    for (long c : counts) total += c;
    if (total == 0) return std::nullopt;
    long seen = 0;
    for (int b = 0; b < buckets; ++b) {
        seen += counts[static_cast<std::size_t>(b)];
        if (static_cast<double>(seen) >= 0.99 * static_cast<double>(total)) return b;
    }
    return buckets;  // beyond the histogram: at least this much
}

void print_goal(bool pass, const std::string& text) { std::printf("%s  %s\n", pass ? "PASS" : "FAIL", text.c_str()); }

template <typename... Values>
std::string format(const char* pattern, Values... values) {
    char buffer[256];
    std::snprintf(buffer, sizeof buffer, pattern, values...);
    return buffer;
}

int report_goals(std::optional<double> latency_p99_us) {
    int failures = 0;
    const auto goal = [&](bool pass, const std::string& text) {
        print_goal(pass, text);
        failures += pass ? 0 : 1;
    };
    std::printf("\n");
    if (latency_p99_us)
        std::printf("cyclictest p99 wake-up latency: %.0f us\n", *latency_p99_us);
    else
        std::printf("cyclictest unavailable\n");
    for (const pacing_result& r : results) {
        std::printf("\n%d frames a second, %d frames in %.1f s:\n", r.frame_rate, frames_per_run, r.seconds);
        const double mean_error = std::abs(r.mean_interval_ms - r.nominal_ms) / r.nominal_ms;
        goal(mean_error <= 0.01,
             format("mean interval %.3f ms (nominal %.3f ms, goal within 1 %%)", r.mean_interval_ms, r.nominal_ms));
        if (latency_p99_us) {
            const double limit = 1.0 + 2.0 * *latency_p99_us / 1000.0;
            goal(r.p99_deviation_ms <= limit,
                 format("p99 deviation from nominal %.3f ms (goal <= %.3f ms)", r.p99_deviation_ms, limit));
        } else {
            goal(false,
                 format("p99 deviation from nominal %.3f ms (cyclictest unavailable: no limit)", r.p99_deviation_ms));
        }
        goal(r.clock_cpu_ms <= 2.0 * r.empty_callback_cpu_ms,
             format("clock thread CPU %.1f ms, empty 1 ms callback %.1f ms (goal: at most twice)", r.clock_cpu_ms,
                    r.empty_callback_cpu_ms));
    }
    return failures;
}

}  // namespace

BENCHMARK(bm_frame_pacing)->Arg(30)->Arg(60)->ArgName("fps")->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);

int main(int argc, char** argv) {
    throwaway_home home("kvn_pacing_bench");
    if (!home.ok()) {
        std::fprintf(stderr, "frame_pacing_bench: no temporary folder for the settings\n");
        return 2;
    }
    // The toolkit's timer class needs an application object.
    wxInitializer toolkit;
    if (!toolkit.IsOk()) {
        std::fprintf(stderr, "frame_pacing_bench: the toolkit did not start\n");
        return 2;
    }
    const std::optional<double> latency = cyclictest_p99_us();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return report_goals(latency) == 0 ? 0 : 1;
}
