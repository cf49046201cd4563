// Throughput of the image compression library on one 1920 x 1080 RGBA
// frame: slice stream compression and decompression at 1, 2 and all
// threads against single-threaded LZ4 and memcpy, and each DXT5 encoder at
// one and all threads against single-threaded stb_dxt and libsquish. The
// "loaded" cases repeat the parallel calls at one and all threads while
// eight busy threads compete for the cores, as other work on a show machine
// does.
// Counters: bytes_per_second (MB/s), items_per_second (pixels/s), and for
// the DXT5 encoders "rms", the RMS error per channel of the decoded frame.
#include <benchmark/benchmark.h>
#include <lz4.h>
#include <omp.h>
#include <squish.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <random>
#include <thread>
#include <vector>

#include "kvn_mt_utils.h"

#define STB_DXT_IMPLEMENTATION
#include <stb/stb_dxt.h>

namespace {

constexpr int width = 1920, height = 1080;
// 1920 x 1080 x 4 is 8,294,400 bytes, which fits an int. The products with state.iterations()
// below are 64-bit because that count is.
constexpr int frame_bytes = width * height * 4;

// Smooth gradients with a little sensor-like noise and hard-edged tiles.
// The noise leaves LZ4 little to gain (see the "ratio" counter), as camera
// footage does.
const std::vector<char>& frame() {
    // Built on the first call and shared by all benchmarks. The generator's seed is fixed, so each
    // run and each encoder gets the same pixels and the ratio and rms counters can be compared.
    static const std::vector<char> pixels = [] {
        std::vector<char> p(frame_bytes);
        std::mt19937 rng(5);
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                char* px = &p[(static_cast<std::size_t>(y) * width + x) * 4];
                // Gives -2 to 2. The cast comes before the subtraction because rng() is unsigned
                // and 0 - 2 would wrap.
                const int noise = static_cast<int>(rng() % 5) - 2;
                // The ramp runs from 0 to 254 (1919 * 255 / 1920), so noise can push the left edge
                // to -2. Without the clamp that would wrap to 254.
                px[0] = static_cast<char>(std::clamp(x * 255 / width + noise, 0, 255));
                px[1] = static_cast<char>(std::clamp(int(127 + 120 * std::sin(y * 0.05 + x * 0.01)) + noise, 0, 255));
                // Tiles of 37 x 23 pixels alternate between 30 and 220. Neither size is a multiple
                // of 4, so many edges cut through the 4 x 4 blocks of DXT5 instead of falling
                // between them.
                px[2] = static_cast<char>((x / 37 + y / 23) % 2 ? 30 : 220);
                px[3] = static_cast<char>(255);
            }
        }
        return p;
    }();
    return pixels;
}

// Counts processors, so unlike omp_get_max_threads the answer does not change after bm_dxt5 calls
// omp_set_num_threads.
int all_threads() { return omp_get_num_procs(); }

void bm_mt_compress(benchmark::State& state) {
    mt_set_threadpool_size(static_cast<int>(state.range(0)));
    std::vector<char> out(mt_compress_bound(frame_bytes));
    std::size_t size = 0;
    for (auto _ : state) {
        size = mt_compress(frame().data(), frame_bytes, out.data(), static_cast<std::int32_t>(out.size()), MT_COMP_LZ4);
        benchmark::DoNotOptimize(size);
    }
    state.SetBytesProcessed(state.iterations() * frame_bytes);
    // Compressed size over input size, from the last iteration: lower is better, and 1.0 means
    // nothing was gained.
    state.counters["ratio"] = static_cast<double>(size) / frame_bytes;
}

void bm_mt_decompress(benchmark::State& state) {
    mt_set_threadpool_size(static_cast<int>(state.range(0)));
    std::vector<char> stream(mt_compress_bound(frame_bytes));
    // Compressed once, before the timed loop. The buffer starts at the worst-case size and is cut
    // to the real stream length, because stream.size() is passed as the input length below.
    stream.resize(mt_compress(frame().data(), frame_bytes, stream.data(), 0, MT_COMP_LZ4));
    std::vector<char> out(frame_bytes);
    for (auto _ : state) {
        const std::size_t n = mt_decompress(stream.data(), static_cast<std::int32_t>(stream.size()), out.data(),
                                            frame_bytes, MT_COMP_LZ4);
        if (n != static_cast<std::size_t>(frame_bytes)) state.SkipWithError("decompression failed");
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * frame_bytes);
}

// Eight threads that spin from construction until destruction, where they
// are joined: a machine busy with other work for one benchmark's duration.
class busy_threads {
public:
    // The threads capture this, so the object must stay where it is until they are joined; the
    // deleted copy operations below ensure that.
    busy_threads() {
        for (int i = 0; i < 8; ++i) {
            threads_.emplace_back([this] {
                // A counter per thread, so the spinning threads write no shared memory and compete
                // for cores only.
                unsigned spins = 0;
                while (!stop_.load(std::memory_order_relaxed)) benchmark::DoNotOptimize(++spins);
            });
        }
    }
    ~busy_threads() {
        // Must come before the joins, or they would wait forever. Relaxed order is enough, since
        // the flag publishes no other data.
        stop_.store(true, std::memory_order_relaxed);
        for (auto& t : threads_) t.join();
    }
    busy_threads(const busy_threads&) = delete;
    busy_threads& operator=(const busy_threads&) = delete;

private:
    // Declared before threads_ so that it is initialised before the first thread reads it.
    std::atomic<bool> stop_{false};
    std::vector<std::thread> threads_;
};

void bm_mt_compress_loaded(benchmark::State& state) {
    // Lives until the function returns, so the load covers the whole measurement and is gone
    // before the next benchmark starts.
    const busy_threads load;
    bm_mt_compress(state);
}

void bm_mt_decompress_loaded(benchmark::State& state) {
    const busy_threads load;
    bm_mt_decompress(state);
}

void bm_lz4_compress_single(benchmark::State& state) {
    // With a buffer of LZ4_compressBound bytes, LZ4_compress_default cannot run out of room.
    std::vector<char> out(static_cast<std::size_t>(LZ4_compressBound(frame_bytes)));
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            LZ4_compress_default(frame().data(), out.data(), frame_bytes, static_cast<int>(out.size())));
    }
    state.SetBytesProcessed(state.iterations() * frame_bytes);
}

void bm_lz4_decompress_single(benchmark::State& state) {
    std::vector<char> block(static_cast<std::size_t>(LZ4_compressBound(frame_bytes)));
    block.resize(static_cast<std::size_t>(
        LZ4_compress_default(frame().data(), block.data(), frame_bytes, static_cast<int>(block.size()))));
    std::vector<char> out(frame_bytes);
    for (auto _ : state) {
        // A raw LZ4 block does not record its decompressed size, so the caller supplies the output
        // capacity.
        benchmark::DoNotOptimize(
            LZ4_decompress_safe(block.data(), out.data(), static_cast<int>(block.size()), frame_bytes));
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * frame_bytes);
}

void bm_memcpy(benchmark::State& state) {
    // The vector zero-fills its memory, so its pages are already touched before timing starts.
    std::vector<char> out(frame_bytes);
    for (auto _ : state) {
        std::memcpy(out.data(), frame().data(), frame_bytes);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * frame_bytes);
}

// Decodes with libsquish whichever encoder made the blocks, so the figures are comparable. The
// mean runs over all four channels, alpha included: if every byte were off by 3, the result would
// be 3.
double rms_error(const std::vector<char>& blocks) {
    std::vector<unsigned char> decoded(frame_bytes);
    squish::DecompressImage(decoded.data(), width, height, blocks.data(), squish::kDxt5);
    double sum = 0;
    for (int i = 0; i < frame_bytes; ++i) {
        // The frame is stored as char, which may be signed: 220 would read as -36 and a perfect
        // match would count as an error of 256.
        const double d =
            decoded[static_cast<std::size_t>(i)] - static_cast<unsigned char>(frame()[static_cast<std::size_t>(i)]);
        sum += d * d;
    }
    return std::sqrt(sum / frame_bytes);
}

using dxt5_export = void (*)(const char*, char*, int, int);

// One of the library's DXT5 exports with a team of state.range(0) threads.
void bm_dxt5(benchmark::State& state, dxt5_export encode) {
    // The setting outlasts this benchmark, so each run sets its own count before encoding.
    omp_set_num_threads(static_cast<int>(state.range(0)));
    // DXT5 packs 4 x 4 pixels (64 bytes of RGBA) into 16 bytes, a quarter of the frame.
    std::vector<char> blocks(static_cast<std::size_t>(frame_bytes / 4));
    for (auto _ : state) {
        encode(frame().data(), blocks.data(), width, height);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * width * height);
    // Computed after the loop, so decoding is not timed.
    state.counters["rms"] = rms_error(blocks);
}

void bm_dxt5_fastdxtc_loaded(benchmark::State& state) {
    const busy_threads load;
    bm_dxt5(state, mt_compress_dxt5_fastdxtc);
}

// A block encoder called block after block on this thread alone.
template <typename Encoder>
void bm_serial_blocks(benchmark::State& state, Encoder encode_block) {
    std::vector<char> blocks(static_cast<std::size_t>(frame_bytes / 4));
    const auto* in = reinterpret_cast<const unsigned char*>(frame().data());
    for (auto _ : state) {
        // 1920 and 1080 both divide by 4, giving 480 x 270 blocks with no partial ones at the
        // edges.
        for (int by = 0; by < height / 4; ++by) {
            for (int bx = 0; bx < width / 4; ++bx) {
                unsigned char source[64];
                for (int row = 0; row < 4; ++row) {
                    // Gathers four pixels from each of four frame rows into one contiguous block.
                    // For by = 1, bx = 1, row = 2 the source offset is (6 * 1920 + 4) * 4 =
                    // 46,096.
                    std::memcpy(source + 16 * row, in + (static_cast<std::size_t>(by * 4 + row) * width + bx * 4) * 4,
                                16);
                }
                // Blocks are stored row by row, the order rms_error's whole-image decode expects:
                // by = 1, bx = 1 lands at (480 + 1) * 16 = 7,696.
                encode_block(source, reinterpret_cast<unsigned char*>(
                                         &blocks[(static_cast<std::size_t>(by) * (width / 4) + bx) * 16]));
            }
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * width * height);
    state.counters["rms"] = rms_error(blocks);
}

void bm_stb_single(benchmark::State& state) {
    // stb takes the destination first, so the lambda swaps the arguments. The 1 asks for an alpha
    // block, making the output 16 bytes; with 0 it would be 8 and leave gaps.
    bm_serial_blocks(state,
                     [](const unsigned char* s, unsigned char* b) { stb_compress_dxt_block(b, s, 1, STB_DXT_NORMAL); });
}

void bm_squish_fast_single(benchmark::State& state) {
    bm_serial_blocks(state, [](const unsigned char* s, unsigned char* b) {
        squish::Compress(s, b, squish::kDxt5 | squish::kColourClusterFit);
    });
}

void bm_squish_slow_single(benchmark::State& state) {
    bm_serial_blocks(state, [](const unsigned char* s, unsigned char* b) {
        squish::Compress(s, b, squish::kDxt5 | squish::kColourIterativeClusterFit);
    });
}

void thread_counts(benchmark::internal::Benchmark* b) {
    b->Arg(1)->Arg(2);
    // On a two-processor machine the full count is already covered by Arg(2), so it is not
    // registered twice.
    if (all_threads() > 2) b->Arg(all_threads());
    // Rates must use wall time: CPU time counts the main thread by default and would miss the work
    // done on other threads.
    b->ArgName("threads")->UseRealTime()->Unit(benchmark::kMillisecond);
}

void one_and_all_threads(benchmark::internal::Benchmark* b) {
    b->Arg(1);
    if (all_threads() > 1) b->Arg(all_threads());
    b->ArgName("threads")->UseRealTime()->Unit(benchmark::kMillisecond);
}

}  // namespace

BENCHMARK(bm_memcpy)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(bm_lz4_compress_single)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(bm_lz4_decompress_single)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(bm_mt_compress)->Apply(thread_counts);
BENCHMARK(bm_mt_decompress)->Apply(thread_counts);
BENCHMARK(bm_stb_single)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(bm_squish_fast_single)->UseRealTime()->Unit(benchmark::kMillisecond);
// Fixed at one iteration, so the slow encoder compresses a single frame instead of repeating until
// the library's minimum time is reached.
BENCHMARK(bm_squish_slow_single)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(1);
// The second argument becomes part of the benchmark's name, and the third is passed to bm_dxt5 as
// encode.
BENCHMARK_CAPTURE(bm_dxt5, fastdxtc, mt_compress_dxt5_fastdxtc)->Apply(one_and_all_threads);
BENCHMARK_CAPTURE(bm_dxt5, stb, mt_compress_dxt5_stb)->Apply(one_and_all_threads);
BENCHMARK_CAPTURE(bm_dxt5, squish_fast, mt_compress_dxt5_squish_fast)->Apply(one_and_all_threads);
BENCHMARK_CAPTURE(bm_dxt5, squish_slow, mt_compress_dxt5_squish_slow)->Apply(one_and_all_threads);
BENCHMARK(bm_mt_compress_loaded)->Apply(one_and_all_threads);
BENCHMARK(bm_mt_decompress_loaded)->Apply(one_and_all_threads);
BENCHMARK(bm_dxt5_fastdxtc_loaded)->Apply(one_and_all_threads);

BENCHMARK_MAIN();
