// The compression library and the threads that call it: the caller's own
// OpenMP thread count, and calls from several threads at once. Suites with
// "Threads" in their names are the ones the ThreadSanitizer runs select.
#include <gtest/gtest.h>
#include <omp.h>

#include <functional>
#include <thread>

#include "kvn_mt_test_data.h"

// libgomp is not built with ThreadSanitizer, so the order its barriers give
// the parallel loops is invisible to the sanitizer. Reports whose stacks
// pass through libgomp are left out; every access outside the loops (such as
// the pool size each call reads before its loop) is still checked. Only a
// sanitizer build calls this.
extern "C" const char* __tsan_default_suppressions() { return "race:libgomp.so\n"; }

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
        {"mt_decompress", [&] {
             mt_decompress(stream.data(), static_cast<std::int32_t>(stream.size()), rgba.data(), size, MT_COMP_LZ4);
         }},
        {"mt_flip_it", [&] { mt_flip_it(rgba.data(), size); }},
        {"mt_flip_it_argb", [&] { mt_flip_it_argb(rgba.data(), size); }},
        {"mt_flip_it_bgra", [&] { mt_flip_it_bgra(rgba.data(), size); }},
        {"mt_flip_it_and_expand_to_rgba", [&] { mt_flip_it_and_expand_to_rgba(rgba.data(), out.data(), size); }},
        {"mt_kill_alpha_bgra", [&] { mt_kill_alpha_bgra(out.data(), size); }},
        {"mt_flip_rgba_image_vertical", [&] { mt_flip_rgba_image_vertical(rgba.data(), 64, 64); }},
        {"mt_test_threading", [&] {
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
// streams are what one thread alone writes. The input is small: under the
// sanitizer every access the loops make is still analysed, only to be left
// out afterwards.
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

}  // namespace
