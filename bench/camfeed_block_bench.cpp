// The camera's frame block as its readers use it: Lock, copy of one
// 1920 x 1080 frame, Unlock, in two reader threads (each with its own
// block object, as two capturing programs, each taking 30 frames a second)
// while a writer thread writes a frame under the lock 60 times a second,
// against a plain memcpy of the same bytes, paced the same way in two
// threads, in the same run. The time of one frame is what the reader's
// streaming thread spends on it, waits for the lock included. Goal: the
// block's frame takes at most 1.5 times the memcpy (mean of the
// repetitions; --benchmark_repetitions=5).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "platform/kvn_shared_frame_buffer.h"

namespace {

constexpr std::int64_t block_frame_bytes = std::int64_t{1920} * 1080 * 4;

std::string block_bench_name() { return "kvn_bench_block_" + std::to_string(getpid()); }

// The writer of the run: one frame under the lock every 1/60 s.
class block_bench_writer {
public:
    block_bench_writer() {
        if (!block_.Open(block_bench_name(), block_frame_bytes, 5000)) return;
        thread_ = std::thread([this] { run(); });
    }
    ~block_bench_writer() {
        stop_ = true;
        if (thread_.joinable()) thread_.join();
        block_.Close();
        SharedFrameBuffer::Remove(block_bench_name());
    }
    bool ok() const { return block_.IsOpen(); }

private:
    void run() {
        std::vector<std::uint8_t> frame(static_cast<std::size_t>(block_frame_bytes), 0x33);
        auto next = std::chrono::steady_clock::now();
        while (!stop_) {
            if (std::uint8_t* data = block_.Lock()) {
                std::memcpy(data, frame.data(), frame.size());
                block_.Unlock();
            }
            next += std::chrono::microseconds(16667);
            std::this_thread::sleep_until(next);
        }
    }

    SharedFrameBuffer block_;
    std::thread thread_;
    std::atomic<bool> stop_{false};
};

// Sleeps until this thread's next frame at 30 frames a second.
void block_bench_pace(std::chrono::steady_clock::time_point& next) {
    next += std::chrono::microseconds(33333);
    std::this_thread::sleep_until(next);
}

double block_bench_seconds(std::chrono::steady_clock::time_point from) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - from).count();
}

void BM_BlockLockCopyUnlock(benchmark::State& state) {
    SharedFrameBuffer reader;
    if (!reader.Open(block_bench_name(), block_frame_bytes, 5000)) {
        state.SkipWithError("cannot open the block");
        return;
    }
    std::vector<std::uint8_t> sample(static_cast<std::size_t>(block_frame_bytes));
    auto next = std::chrono::steady_clock::now() + std::chrono::microseconds(16667 * state.thread_index());
    for (auto _ : state) {
        block_bench_pace(next);
        const auto start = std::chrono::steady_clock::now();
        const std::uint8_t* data = reader.Lock();
        if (!data) {
            state.SkipWithError("no lock");
            break;
        }
        std::memcpy(sample.data(), data, static_cast<std::size_t>(reader.PayloadSize()));
        reader.Unlock();
        benchmark::DoNotOptimize(sample.data());
        state.SetIterationTime(block_bench_seconds(start));
    }
    state.SetBytesProcessed(state.iterations() * block_frame_bytes);
}

void BM_Memcpy(benchmark::State& state) {
    std::vector<std::uint8_t> source(static_cast<std::size_t>(block_frame_bytes), 0x33);
    std::vector<std::uint8_t> sample(static_cast<std::size_t>(block_frame_bytes));
    auto next = std::chrono::steady_clock::now() + std::chrono::microseconds(16667 * state.thread_index());
    for (auto _ : state) {
        block_bench_pace(next);
        const auto start = std::chrono::steady_clock::now();
        std::memcpy(sample.data(), source.data(), source.size());
        benchmark::DoNotOptimize(sample.data());
        state.SetIterationTime(block_bench_seconds(start));
    }
    state.SetBytesProcessed(state.iterations() * block_frame_bytes);
}

BENCHMARK(BM_BlockLockCopyUnlock)->Threads(2)->UseManualTime()->Iterations(90)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Memcpy)->Threads(2)->UseManualTime()->Iterations(90)->Unit(benchmark::kMicrosecond);

// Remembers the mean time per frame of both.
class block_bench_reporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            if (run.error_occurred) continue;
            if (!run.aggregate_name.empty() && run.aggregate_name != "mean") continue;
            const double per_frame = run.GetAdjustedRealTime();
            const std::string name = run.benchmark_name();
            if (name.rfind("BM_BlockLockCopyUnlock", 0) == 0) block = per_frame;
            if (name.rfind("BM_Memcpy", 0) == 0) plain = per_frame;
        }
        ConsoleReporter::ReportRuns(runs);
    }
    double block = 0;
    double plain = 0;
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    SharedFrameBuffer::Remove(block_bench_name());
    block_bench_writer writer;
    if (!writer.ok()) {
        std::fprintf(stderr, "camfeed_block_bench: cannot make the frame block\n");
        return 2;
    }
    block_bench_reporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    if (reporter.plain <= 0 || reporter.block <= 0) return 2;
    const double ratio = reporter.block / reporter.plain;
    std::printf("Lock, copy, Unlock: %.1f us per frame; memcpy: %.1f us; ratio %.2f (goal at most 1.5)\n",
                reporter.block, reporter.plain, ratio);
    return ratio <= 1.5 ? 0 : 1;
}
