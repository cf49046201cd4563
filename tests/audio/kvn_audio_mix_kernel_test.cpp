// The mixing kernel against the plain per-sample sum it stands for: every
// gain ramp, block length, offset and saturation must give the same 16 bits.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

#include "audio/kvn_audio_mix_kernel.h"

namespace {

// The sum as the mixer defines it: the gain of sample j is
// (first + j) x step + start, the sum truncated toward zero and kept one
// step inside the 16-bit range.
void reference_add(std::int16_t* out, const std::int16_t* in, std::size_t count, std::size_t first, double start,
                   double step) {
    for (std::size_t j = 0; j < count; ++j) {
        const auto v = static_cast<std::int64_t>((static_cast<double>(first + j) * step + start) * in[j] + out[j]);
        out[j] = v > 32767 ? std::int16_t{32766} : v < -32768 ? std::int16_t{-32767} : static_cast<std::int16_t>(v);
    }
}

TEST(audio_mix_kernel, matches_the_plain_sum_bit_for_bit) {
    std::mt19937 random(75);
    std::uniform_int_distribution<int> sample(-32768, 32767);
    std::uniform_real_distribution<float> gain(-2.5f, 2.5f);
    // Gains as the mixer forms them (floats, a channel level times a source
    // gain), ramps to and from 0 and constant ones; lengths around the
    // eight-sample groups; offsets into the block as the ring's wrap gives.
    for (int round = 0; round < 3000; ++round) {
        const std::size_t count = round % 40 == 0 ? 1024 : 1 + random() % 70;
        const std::size_t first = round % 3 == 0 ? 0 : random() % 1024;
        const double start = round % 5 == 0 ? 0.0 : static_cast<double>(gain(random));
        const double target = round % 4 == 0 ? start : round % 7 == 0 ? 0.0 : static_cast<double>(gain(random));
        const double step = (target - start) / 1024.0;
        std::vector<std::int16_t> in(count);
        std::vector<std::int16_t> expected(count);
        for (std::size_t j = 0; j < count; ++j) {
            in[j] = static_cast<std::int16_t>(sample(random));
            expected[j] = static_cast<std::int16_t>(sample(random));
        }
        std::vector<std::int16_t> got = expected;
        reference_add(expected.data(), in.data(), count, first, start, step);
        kvn_audio_mix_kernel::add_ramped(got.data(), in.data(), count, first, start, step);
        ASSERT_EQ(got, expected) << "round " << round << " count " << count << " start " << start << " step " << step;
    }
}

TEST(audio_mix_kernel, saturation_limits_and_exact_edges) {
    struct sum_case {
        std::int16_t in, out;
        double gain;
        std::int16_t expected;
    };
    for (const sum_case c : {sum_case{32767, 32767, 1.0, 32766},
                             {-32768, -32768, 1.0, -32767},
                             {16384, 16383, 1.0, 32767},
                             {-16384, -16384, 1.0, -32768},
                             {32767, 0, 1.000030517578125, 32767},
                             {-3, 0, 0.5, -1},
                             {3, 0, 0.5, 1},
                             {1000, -5, 0.0, -5}}) {
        // Twenty samples: the eight-sample groups and the tail alike.
        std::vector<std::int16_t> in(20, c.in);
        std::vector<std::int16_t> out(20, c.out);
        kvn_audio_mix_kernel::add_ramped(out.data(), in.data(), in.size(), 0, c.gain, 0.0);
        for (std::int16_t v : out) ASSERT_EQ(v, c.expected) << c.in << " x " << c.gain << " + " << c.out;
    }
}

TEST(audio_mix_kernel, min_max_of_blocks_of_any_length) {
    std::mt19937 random(7);
    for (std::size_t count : {0u, 1u, 7u, 8u, 9u, 1024u, 1031u}) {
        std::vector<std::int16_t> block(count);
        for (auto& v : block) v = static_cast<std::int16_t>(static_cast<int>(random() % 2001) - 1000);
        if (count > 3) block[count - 1] = -32768;
        if (count > 3) block[count / 2] = 32767;
        const kvn_audio_mix_kernel::span span = kvn_audio_mix_kernel::min_max(block.data(), count);
        const std::int16_t low = count ? *std::min_element(block.begin(), block.end()) : 0;
        const std::int16_t high = count ? *std::max_element(block.begin(), block.end()) : 0;
        EXPECT_EQ(span.low, low) << count;
        EXPECT_EQ(span.high, high) << count;
    }
}

}  // namespace
