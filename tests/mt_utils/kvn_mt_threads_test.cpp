// The compression library and the threads that call it: the caller's own
// OpenMP thread count, calls from several threads at once, and results that
// do not depend on the team or on other work competing for the cores.
// Suites with "Threads" in their names are the ones the ThreadSanitizer runs
// select.
#include <gtest/gtest.h>
#include <omp.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <utility>

#include "kvn_mt_test_data.h"

namespace {

using namespace kvn_mt_test;

TEST(MtUtilsCallerTeam, CallsLeaveTheCallersOmpThreadCount) {
    const int callers_count = omp_get_max_threads();
    std::vector<char> rgba = compressible(64 * 64 * 4);
    std::vector<unsigned char> out(rgba.size());
    const std::vector<char> stream = compress(rgba, MT_COMP_LZ4);
    const auto size = static_cast<std::int32_t>(rgba.size());
    struct call_case {
        const char* name;
        std::function<void()> call;
    };
    const call_case calls[] = {
        {"mt_compress", [&] { compress(rgba, MT_COMP_LZF); }},
        {"mt_decompress",
         [&] {
             mt_decompress(stream.data(), static_cast<std::int32_t>(stream.size()), rgba.data(), size, MT_COMP_LZ4);
         }},
        {"mt_flip_it", [&] { mt_flip_it(rgba.data(), size); }},
        {"mt_flip_it_argb", [&] { mt_flip_it_argb(rgba.data(), size); }},
        {"mt_flip_it_bgra", [&] { mt_flip_it_bgra(rgba.data(), size); }},
        {"mt_flip_it_and_expand_to_rgba", [&] { mt_flip_it_and_expand_to_rgba(rgba.data(), out.data(), size); }},
        {"mt_kill_alpha_bgra", [&] { mt_kill_alpha_bgra(out.data(), size); }},
        {"mt_flip_rgba_image_vertical", [&] { mt_flip_rgba_image_vertical(rgba.data(), 64, 64); }},
        {"mt_test_threading",
         [&] {
             testing::internal::CaptureStdout();
             mt_test_threading(2);
             testing::internal::GetCapturedStdout();
         }},
    };
    omp_set_num_threads(3);
    mt_set_threadpool_size(2);
    for (const auto& c : calls) {
        c.call();
        EXPECT_EQ(omp_get_max_threads(), 3) << c.name;
    }
    mt_set_threadpool_size(4);
    omp_set_num_threads(callers_count);
}

// Two threads set different pool sizes and compress at the same time; the
// streams are what one thread alone writes. The input is small, as the
// sanitizer runs slowly.
TEST(MtUtilsThreads, TwoThreadsCompressWithDifferentPoolSizes) {
    const std::vector<char> in = compressible(64 * 1024);
    std::vector<char> streams[2];
    const auto work = [&](int pool_size, std::vector<char>& stream) {
        for (int round = 0; round < 8; ++round) {
            mt_set_threadpool_size(pool_size);
            stream = compress(in, MT_COMP_LZ4);
        }
    };
    std::thread one(work, 1, std::ref(streams[0]));
    std::thread three(work, 3, std::ref(streams[1]));
    one.join();
    three.join();

    mt_set_threadpool_size(4);
    const std::vector<char> expected = compress(in, MT_COMP_LZ4);
    std::vector<char> restored(in.size());
    for (const auto& stream : streams) {
        EXPECT_EQ(stream, expected);
        EXPECT_EQ(mt_decompress(stream.data(), static_cast<std::int32_t>(stream.size()), restored.data(),
                                static_cast<std::int32_t>(restored.size()), MT_COMP_LZ4),
                  in.size());
        EXPECT_EQ(restored, in);
    }
}

// Threads that spin until destroyed (and at most ten seconds), then are
// joined: other work competing for every core.
class competing_load {
public:
    explicit competing_load(unsigned threads) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        for (unsigned i = 0; i < threads; ++i) {
            spinners_.emplace_back([this, until] {
                while (!stop_.load(std::memory_order_relaxed) && std::chrono::steady_clock::now() < until) {
                }
            });
        }
    }
    ~competing_load() {
        stop_.store(true, std::memory_order_relaxed);
        for (auto& t : spinners_) t.join();
    }
    competing_load(const competing_load&) = delete;
    competing_load& operator=(const competing_load&) = delete;

private:
    std::atomic<bool> stop_{false};
    std::vector<std::thread> spinners_;
};

using named_result = std::pair<std::string, std::vector<char>>;

// Every parallel export on inputs that split into several pieces of work:
// slice streams of three slices, DXT5 images of many block runs, pixel
// buffers of several runs. `team` is the pool size and the caller's OpenMP
// thread count (the DXT5 exports' team).
std::vector<named_result> parallel_results(int team) {
    mt_set_threadpool_size(team);
    omp_set_num_threads(team);
    std::vector<named_result> results;
    const std::vector<char> data = compressible(2 * 1048576 + 123);
    const auto len = static_cast<std::int32_t>(data.size());
    for (const t_mt_comp_type type : {MT_COMP_LZ4, MT_COMP_LZF}) {
        const std::string kind = type == MT_COMP_LZ4 ? "LZ4" : "LZF";
        const std::vector<char> stream = compress(data, type);
        results.emplace_back("mt_compress " + kind, stream);
        std::vector<char> out(data.size());
        const std::size_t restored =
            mt_decompress(stream.data(), static_cast<std::int32_t>(stream.size()), out.data(), len, type);
        out.insert(out.end(), reinterpret_cast<const char*>(&restored),
                   reinterpret_cast<const char*>(&restored) + sizeof restored);
        results.emplace_back("mt_decompress " + kind, std::move(out));
    }

    constexpr int w = 96, h = 64;  // 384 blocks
    const std::vector<char> image = incompressible(w * h * 4, 9);
    using dxt5_export = void (*)(const char*, char*, int, int);
    const std::pair<const char*, dxt5_export> encoders[] = {{"fastdxtc", mt_compress_dxt5_fastdxtc},
                                                            {"squish_fast", mt_compress_dxt5_squish_fast},
                                                            {"squish_slow", mt_compress_dxt5_squish_slow},
                                                            {"stb", mt_compress_dxt5_stb}};
    for (const auto& [name, encode] : encoders) {
        std::vector<char> blocks(w * h, 'x');
        encode(image.data(), blocks.data(), w, h);
        results.emplace_back(std::string("dxt5 ") + name, std::move(blocks));
    }

    std::vector<char> pixels = incompressible(1048576 + 7, 10);
    const auto size = static_cast<std::int32_t>(pixels.size());
    mt_flip_it(pixels.data(), size);
    mt_flip_it_argb(pixels.data(), size);
    mt_flip_it_bgra(pixels.data(), size);
    mt_kill_alpha_bgra(reinterpret_cast<unsigned char*>(pixels.data()), size);
    mt_flip_rgba_image_vertical(pixels.data(), 256, 1024);
    std::vector<char> expanded(pixels.size() / 3 * 4);
    mt_flip_it_and_expand_to_rgba(pixels.data(), reinterpret_cast<unsigned char*>(expanded.data()),
                                  static_cast<std::int32_t>(expanded.size()));
    results.emplace_back("pixel operations", std::move(pixels));
    results.emplace_back("mt_flip_it_and_expand_to_rgba", std::move(expanded));
    return results;
}

// Work is taken by whichever thread is free, so the order in which pieces
// are done changes from call to call: what they produce may not.
TEST(MtUtilsThreads, ResultsAreTheOneThreadResultsAtAnyTeamAndUnderLoad) {
    const int callers_count = omp_get_max_threads();
    const int all = static_cast<int>(std::max(std::thread::hardware_concurrency(), 2u));
    const std::vector<named_result> expected = parallel_results(1);
    const auto check = [&](int team, const char* condition) {
        const std::vector<named_result> results = parallel_results(team);
        ASSERT_EQ(results.size(), expected.size());
        for (std::size_t i = 0; i < results.size(); ++i) {
            EXPECT_TRUE(results[i].second == expected[i].second)
                << results[i].first << " with " << team << " threads " << condition;
        }
    };
    for (const int team : {2, all}) {
        check(team, "on an idle machine");
    }
    {
        const competing_load load(static_cast<unsigned>(all));
        for (int round = 0; round < 2; ++round) {
            check(all, "with a busy thread on every core");
        }
    }
    mt_set_threadpool_size(4);
    omp_set_num_threads(callers_count);
}

}  // namespace
