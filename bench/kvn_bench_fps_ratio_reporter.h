// A console reporter that also remembers the frame rate ("fps" counter) of
// two benchmarks, ours and a reference command's, so a benchmark's main can
// print their ratio after the run: the last run of each, or the mean when
// the run has repetitions.
#pragma once
#include <benchmark/benchmark.h>

#include <string>
#include <utility>
#include <vector>

class kvn_bench_fps_ratio_reporter : public benchmark::ConsoleReporter {
public:
    // ours and reference: the start of the two benchmarks' names.
    kvn_bench_fps_ratio_reporter(std::string ours, std::string reference)
        : ours_(std::move(ours)), reference_(std::move(reference)) {}

    void ReportRuns(const std::vector<Run>& runs) override {
        record(runs);
        ConsoleReporter::ReportRuns(runs);
    }

    // Remembers the two frame rates of the runs without printing them.
    void record(const std::vector<Run>& runs) {
        for (const Run& run : runs) {
            const auto fps = run.counters.find("fps");
            if (fps == run.counters.end() || run.error_occurred) continue;
            const bool mean = run.aggregate_name == "mean";
            if (!run.aggregate_name.empty() && !mean) continue;
            const std::string name = run.benchmark_name();
            if (name.rfind(ours_, 0) == 0 && (mean || ours_fps_ == 0)) ours_fps_ = fps->second;
            if (name.rfind(reference_, 0) == 0 && (mean || reference_fps_ == 0)) reference_fps_ = fps->second;
        }
    }

    // 0 until the benchmark has run.
    double ours_fps() const { return ours_fps_; }
    double reference_fps() const { return reference_fps_; }

private:
    std::string ours_;
    std::string reference_;
    double ours_fps_ = 0;
    double reference_fps_ = 0;
};
