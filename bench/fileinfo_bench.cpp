// The file browser's file information, in one run, against plain tools on
// the same input:
//  - records made from generated 1080p H.264 clips (the FFmpeg core opens,
//    decodes, seeks to 10 % and decodes eight more frames, FreeImage
//    stretches the frame to 256 x 256) against the ffmpeg command doing the
//    same work: "-ss <10 %> -i clip -frames:v 9 -vf scale=256:256 -f null -".
//    Goal: at most 1.5 x the command's time per file.
//  - a disk hit (the record file's header and thumbnail read back) against
//    zlib's uncompress of the whole record file held in memory after one
//    read. Goal: at most 1.3 x.
//  - 1,000 cache lookups of a record with a shared thumbnail against 1,000
//    std::map finds and copies of a small record. Goal: at most 2 x.
// The ratios are printed at the end.
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "browser/kvn_fileinfo.h"
#include "browser/kvn_fileinfo_generator.h"
#include "browser/kvn_fileinfo_source.h"
#include "browser/kvn_fileinfo_worker.h"
#include "browser/kvn_hidden_file_filter.h"
#include "kvn_bench_home.h"
#include "kvn_bench_run_quietly.h"

namespace {

namespace fs = std::filesystem;

// The benchmarks come in pairs, ours and a reference, and each pair works on the same clips or
// path. main first creates the clips, since the benchmarks read the global list of movies and some
// take its first entry unchecked. The reporter then picks each run's time out of the results by
// name and stores it in the globals below, from which main prints the three ratios.
constexpr int fileinfo_bench_clips = 3;
// Must agree with duration=4 in the clip command; the reference takes its seek position from this
// value.
constexpr double fileinfo_bench_seconds = 4.0;
constexpr int fileinfo_bench_lookups = 1000;

std::vector<std::string> fileinfo_bench_movies;
fs::path fileinfo_bench_folder;
// Wall seconds per benchmark iteration, where one iteration covers three clips, one disk read or
// 1,000 lookups. 0 means the benchmark gave no result.
double ours_records_s = 0;
double command_records_s = 0;
double ours_disk_s = 0;
double zlib_disk_s = 0;
double ours_lookup_s = 0;
double map_lookup_s = 0;

void make_fileinfo_bench_movies() {
    // The process id keeps two runs at the same time out of each other's folder.
    fileinfo_bench_folder = fs::temp_directory_path() / ("kvn_fileinfo_bench_" + std::to_string(::getpid()));
    fs::create_directories(fileinfo_bench_folder);
    for (int i = 0; i < fileinfo_bench_clips; ++i) {
        const std::string movie = (fileinfo_bench_folder / ("clip" + std::to_string(i) + ".mp4")).string();
        // 25 frames a second for 4 s gives 100 frames, with key frames at most 50 apart. The 10 %
        // position, frame 10, can thus lie between key frames, so reaching it may mean decoding
        // earlier frames as well.
        kvn_bench_run_quietly({"ffmpeg", "-nostdin", "-y", "-f", "lavfi", "-i",
                               "testsrc2=size=1920x1080:rate=25:duration=4", "-c:v", "libx264", "-preset", "veryfast",
                               "-g", "50", "-pix_fmt", "yuv420p", "-an", movie});
        fileinfo_bench_movies.push_back(movie);
    }
}

void bm_records_generated(benchmark::State& state) {
    const kvn_hidden_file_filter filter(std::vector<std::string>{}, std::vector<std::string>{});
    for (auto _ : state) {
        // A new generator for each iteration, so its construction is timed too, as the command's
        // process start is on the other side.
        kvn_fileinfo_generator generator(filter);
        for (const std::string& movie : fileinfo_bench_movies) {
            kvn_fileinfo record;
            if (!generator.generate_fileinfo(record, movie) || !record.thumbnail) {
                state.SkipWithError("no record made");
                return;
            }
        }
    }
    // Iterations times three clips, turned into records per second by the rate flag.
    state.counters["records"] =
        benchmark::Counter(static_cast<double>(state.iterations() * fileinfo_bench_clips), benchmark::Counter::kIsRate);
}

void bm_records_command(benchmark::State& state) {
    // 4.0 * 0.1 gives "0.400000", in seconds. Placed before -i, it makes ffmpeg seek in the input
    // instead of decoding and dropping everything before that point.
    const std::string seek = std::to_string(fileinfo_bench_seconds * 0.1);
    for (auto _ : state) {
        for (const std::string& movie : fileinfo_bench_movies)
            kvn_bench_run_quietly({"ffmpeg", "-nostdin", "-ss", seek, "-i", movie, "-frames:v", "9", "-vf",
                                   "scale=256:256", "-f", "null", "-"});
    }
    state.counters["records"] =
        benchmark::Counter(static_cast<double>(state.iterations() * fileinfo_bench_clips), benchmark::Counter::kIsRate);
}

// Generates the first clip's record and writes it to disk. Both disk benchmarks call this before
// their timed loop and then open the returned record's thumbnail_path.
kvn_fileinfo saved_record() {
    kvn_fileinfo record;
    const kvn_hidden_file_filter filter(std::vector<std::string>{}, std::vector<std::string>{});
    kvn_fileinfo_generator generator(filter);
    generator.generate_fileinfo(record, fileinfo_bench_movies.front());
    record.save();
    return record;
}

void bm_disk_hit(benchmark::State& state) {
    const kvn_fileinfo saved = saved_record();
    for (auto _ : state) {
        // A fresh record each time, so the thumbnail check cannot be met by data from the previous
        // iteration.
        kvn_fileinfo record;
        if (!record.load_header(saved.thumbnail_path) || !record.load() || !record.thumbnail) {
            state.SkipWithError("the record was not read back");
            return;
        }
        benchmark::DoNotOptimize(record.thumbnail->data());
    }
}

void bm_disk_uncompress(benchmark::State& state) {
    const kvn_fileinfo saved = saved_record();
    // Sized from the encoded record, because uncompress needs room for the whole result and fails
    // with Z_BUF_ERROR if the buffer is too small.
    std::vector<std::uint8_t> plain(saved.encode().size());
    for (auto _ : state) {
        std::ifstream in(saved.thumbnail_path, std::ios::binary);
        const std::vector<std::uint8_t> packed{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        // uncompress takes the buffer's capacity here and overwrites it with the length produced,
        // so it is set again in each iteration.
        uLongf size = static_cast<uLongf>(plain.size());
        if (uncompress(plain.data(), &size, packed.data(), static_cast<uLong>(packed.size())) != Z_OK) {
            state.SkipWithError("uncompress failed");
            return;
        }
        benchmark::DoNotOptimize(plain.data());
    }
}

// Answers every path with a record holding a thumbnail.
class thumbnail_source : public kvn_fileinfo_source {
public:
    // Fills the record from constants without opening the path, so no decoding or disk work is
    // involved. The cache benchmark waits for the valid flag set here.
    bool generate_fileinfo(kvn_fileinfo& record, const std::string& path) override {
        record.valid = true;
        record.from_disk = true;
        record.media_path = path;
        record.size_text = "12.3 MB";
        record.video_codec = "h264";
        record.thumbnail_size = kvn_fileinfo::thumbnail_bytes;
        record.set_thumbnail(std::vector<std::uint8_t>(kvn_fileinfo::thumbnail_bytes, 7));
        return true;
    }
};

void bm_cache_lookups(benchmark::State& state) {
    thumbnail_source source;
    // The worker is given the source declared above it, so the source is destroyed after the
    // worker.
    kvn_fileinfo_worker worker(source, fileinfo_bench_folder.string());
    const std::string path = fileinfo_bench_movies.front();
    // Asks for the path once before the thread starts, then polls every millisecond until a valid
    // record comes back. The timed loop below therefore measures lookups of a finished record, not
    // its making.
    worker.get_fileinfo(path);
    worker.start();
    while (!worker.get_fileinfo(path).valid) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    for (auto _ : state) {
        for (int i = 0; i < fileinfo_bench_lookups; ++i) {
            // Kept as a record of its own, so the cost of handing out a copy is part of the
            // lookup, as in the map benchmark.
            const kvn_fileinfo record = worker.get_fileinfo(path);
            benchmark::DoNotOptimize(record.thumbnail.get());
        }
    }
}

struct small_record {
    std::string media_path;
    std::string size_text;
    std::string video_codec;
    std::uint64_t width = 0;
    std::uint64_t height = 0;
};

void bm_map_lookups(benchmark::State& state) {
    std::map<std::string, small_record> map;
    std::mutex lock;
    const std::string path = fileinfo_bench_movies.front();
    map[path] = small_record{path, "12.3 MB", "h264", 1920, 1080};
    for (auto _ : state) {
        for (int i = 0; i < fileinfo_bench_lookups; ++i) {
            // Taken for each lookup and held while the record is copied. No other thread uses this
            // lock, so the reference pays for locking but not for waiting.
            std::lock_guard<std::mutex> guard(lock);
            // The path was inserted above, so find cannot return end().
            const small_record copy = map.find(path)->second;
            benchmark::DoNotOptimize(copy.width);
        }
    }
}

// Keeps the mean wall time per iteration of the named run.
class ratio_reporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            // Runs without iterations are skipped, which also keeps the division below from
            // dividing by zero.
            if (run.error_occurred || run.iterations == 0) continue;
            // The accumulated time is in seconds whatever unit the table shows: 2.4 s over 8
            // iterations gives 0.3 s.
            const double seconds = run.real_accumulated_time / static_cast<double>(run.iterations);
            const std::string name = run.benchmark_name();
            // Compares only the start of the name, because the library appends settings such as
            // the minimum time and real_time to it.
            if (name.rfind("bm_records_generated", 0) == 0) ours_records_s = seconds;
            if (name.rfind("bm_records_command", 0) == 0) command_records_s = seconds;
            if (name.rfind("bm_disk_hit", 0) == 0) ours_disk_s = seconds;
            if (name.rfind("bm_disk_uncompress", 0) == 0) zlib_disk_s = seconds;
            if (name.rfind("bm_cache_lookups", 0) == 0) ours_lookup_s = seconds;
            if (name.rfind("bm_map_lookups", 0) == 0) map_lookup_s = seconds;
        }
        // Passes the runs on, as the base class prints the usual table.
        ConsoleReporter::ReportRuns(runs);
    }
};

}  // namespace

// Wall time is needed here because the ffmpeg command works in a child process, whose CPU time
// would not show up in this one. The longer minimum time gives these slow iterations more repeats.
BENCHMARK(bm_records_generated)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(bm_records_command)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(bm_disk_hit)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(bm_disk_uncompress)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(bm_cache_lookups)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(bm_map_lookups)->Unit(benchmark::kMicrosecond)->UseRealTime();

int main(int argc, char** argv) {
    const throwaway_home home("kvn_fileinfo_bench");
    if (!home.ok()) return 1;
    make_fileinfo_bench_movies();
    benchmark::Initialize(&argc, argv);
    ratio_reporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    // Each reference time is a divisor, so the line is printed only when all three were measured;
    // a filtered run may print none. Times per clip are divided by three, so 0.3 s shows as 100
    // ms, while the ratio needs no such step.
    if (command_records_s > 0 && zlib_disk_s > 0 && map_lookup_s > 0)
        std::printf(
            "records: %.1f ms per clip against the ffmpeg command's %.1f ms, ratio %.2f (goal <= 1.5); "
            "disk hit: %.0f us against uncompress %.0f us, ratio %.2f (goal <= 1.3); "
            "1000 lookups: %.1f us against map finds and copies %.1f us, ratio %.2f (goal <= 2)\n",
            ours_records_s * 1e3 / fileinfo_bench_clips, command_records_s * 1e3 / fileinfo_bench_clips,
            ours_records_s / command_records_s, ours_disk_s * 1e6, zlib_disk_s * 1e6, ours_disk_s / zlib_disk_s,
            ours_lookup_s * 1e6, map_lookup_s * 1e6, ours_lookup_s / map_lookup_s);
    // With an error code, remove_all reports a failed removal there instead of throwing. The exit
    // code stays 0 whether or not the goals are met.
    std::error_code ignored;
    fs::remove_all(fileinfo_bench_folder, ignored);
    return 0;
}
