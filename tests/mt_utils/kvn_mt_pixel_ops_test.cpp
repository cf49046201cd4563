// Byte-order and orientation exports and the thread diagnostics.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kvn_mt_utils.h"

namespace {

// Compares the library's byte swizzles, the BGR expansion and the vertical flip with small tables
// written by hand, which bytes turns into char buffers. The thread tests capture standard output
// and count the lines in it. They also change the library's thread pool size, which lasts beyond
// the call, so they set it back to 4 when done.
std::vector<char> bytes(std::initializer_list<int> v) {
    std::vector<char> out;
    for (int b : v) out.push_back(static_cast<char>(b));
    return out;
}

TEST(pixel_ops, SwizzlesOnSmallTables) {
    struct swizzle {
        const char* name;
        void (*apply)(char*, int);
        std::vector<char> in, out;
    };
    // flip_it reverses groups of three, flip_it_bgra swaps the first and third byte of four,
    // flip_it_argb moves the first byte of four to the end, and kill_alpha_bgra sets the fourth to
    // 255. The inputs end in an incomplete group, which must stay as it is.
    const std::vector<swizzle> cases = {
        {"flip_it, partial group kept", mt_flip_it, bytes({1, 2, 3, 4, 5, 6, 7, 8}), bytes({3, 2, 1, 6, 5, 4, 7, 8})},
        {"flip_it_bgra", mt_flip_it_bgra, bytes({1, 2, 3, 4, 5, 6, 7, 8, 9}), bytes({3, 2, 1, 4, 7, 6, 5, 8, 9})},
        {"flip_it_argb", mt_flip_it_argb, bytes({1, 2, 3, 4, 5, 6, 7, 8, 9, 10}),
         bytes({2, 3, 4, 1, 6, 7, 8, 5, 9, 10})},
        {"kill_alpha_bgra", [](char* b, int n) { mt_kill_alpha_bgra(reinterpret_cast<unsigned char*>(b), n); },
         bytes({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}), bytes({1, 2, 3, 255, 5, 6, 7, 255, 9, 10, 11})},
    };
    for (const swizzle& c : cases) {
        std::vector<char> buf = c.in;
        c.apply(buf.data(), static_cast<int>(buf.size()));
        EXPECT_EQ(buf, c.out) << c.name;
    }
}

TEST(pixel_ops, SwizzlesUndoThemselves) {
    // 4003 bytes leave three over in groups of four and one over in groups of three, so the round
    // trips cover an incomplete tail as well.
    std::vector<char> original(4 * 1000 + 3);
    // Steps of 7 make neighbouring bytes differ, so a moved byte shows.
    for (std::size_t i = 0; i < original.size(); ++i) original[i] = static_cast<char>(i * 7);
    std::vector<char> buf = original;
    const int n = static_cast<int>(buf.size());
    mt_flip_it_bgra(buf.data(), n);
    // Guards against a swizzle that does nothing, which would pass the round trip.
    EXPECT_NE(buf, original);
    mt_flip_it_bgra(buf.data(), n);
    EXPECT_EQ(buf, original);
    // Each call rotates a group by one byte, so it takes four to get back to the start.
    for (int i = 0; i < 4; ++i) mt_flip_it_argb(buf.data(), n);
    EXPECT_EQ(buf, original);
    mt_flip_it(buf.data(), n);
    mt_flip_it(buf.data(), n);
    EXPECT_EQ(buf, original);
}

TEST(pixel_ops, ExpandBgrToOpaqueRgba) {
    const std::vector<char> in = bytes({1, 2, 3, 4, 5, 6, 99});
    std::vector<unsigned char> out(10, 7);
    // The length 8 yields two pixels. The 99 is not used, and the last two bytes of out keep their
    // 7.
    mt_flip_it_and_expand_to_rgba(in.data(), out.data(), 8);
    EXPECT_EQ(out, (std::vector<unsigned char>{3, 2, 1, 255, 6, 5, 4, 255, 7, 7}));
}

TEST(pixel_ops, VerticalFlip) {
    // Rows of 2 pixels (8 bytes), each byte naming its row.
    auto image = [](std::initializer_list<int> rows) {
        std::vector<char> v;
        for (int r : rows) v.insert(v.end(), 8, static_cast<char>(r));
        return v;
    };
    std::vector<char> one = image({1});
    mt_flip_rgba_image_vertical(one.data(), 2, 1);
    EXPECT_EQ(one, image({1}));
    std::vector<char> three = image({1, 2, 3});
    // With an odd number of rows the middle one stays in place; the four-row case below has no
    // such row.
    mt_flip_rgba_image_vertical(three.data(), 2, 3);
    EXPECT_EQ(three, image({3, 2, 1}));
    std::vector<char> four = image({1, 2, 3, 4});
    mt_flip_rgba_image_vertical(four.data(), 2, 4);
    EXPECT_EQ(four, image({4, 3, 2, 1}));
}

// GoogleTest redirects the process's standard output, so text printed inside the library is caught
// too. One capture must end before the next begins.
std::string threading_output(std::size_t count) {
    testing::internal::CaptureStdout();
    mt_test_threading(count);
    return testing::internal::GetCapturedStdout();
}

// Reads each thread number from just after the 18 characters of the prefix up to the next space.
// With no matching line the flag stays true, so callers must check the count as well.
int hello_lines(const std::string& out, bool* only_threads_0_and_1) {
    int lines = 0;
    *only_threads_0_and_1 = true;
    for (std::size_t at = out.find("Hello from thread "); at != std::string::npos;
         at = out.find("Hello from thread ", at + 1)) {
        ++lines;
        const std::string number = out.substr(at + 18, out.find(' ', at + 18) - at - 18);
        *only_threads_0_and_1 &= number == "0" || number == "1";
    }
    return lines;
}

TEST(pixel_ops, ThreadingDiagnostics) {
    mt_set_threadpool_size(4);
    const std::string out = threading_output(2);
    // rfind with position 0 can match only at the start, so a result of 0 means the output begins
    // with this line.
    EXPECT_EQ(out.rfind("Begin omp thread start with 2 threads\n", 0), 0u) << out;
    bool numbered_0_or_1 = false;
    // A pool size of 4 gives four lines, yet with a count of 2 only the thread numbers 0 and 1 may
    // appear in them.
    EXPECT_EQ(hello_lines(out, &numbered_0_or_1), 4) << out;
    EXPECT_TRUE(numbered_0_or_1) << out;

    // A thread pool size below 1 means one thread.
    for (const int count : {0, -3}) {
        mt_set_threadpool_size(count);
        EXPECT_EQ(hello_lines(threading_output(2), &numbered_0_or_1), 1) << count;
    }
    mt_set_threadpool_size(4);

    testing::internal::CaptureStdout();
    mt_hello();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Hello from mt_hello\n");
}

}  // namespace
