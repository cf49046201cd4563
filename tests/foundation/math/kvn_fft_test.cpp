// The single-precision FFT: pure tones land on their bins with the
// documented sign and scale, the two directions undo each other, and bad
// arguments are refused with their messages and untouched outputs.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <numbers>
#include <random>
#include <vector>

#include "foundation/math/kvn_fft.h"

namespace {

// Feeds fft_float with signals whose spectrum is known and checks where the peaks land, how high
// they are and with which sign. With the inverse argument at 1 the exponent is negative and the
// result is divided by n; with 0 the exponent is positive and nothing is divided. Running first 1
// and then 0 therefore gives the input back. This struct holds the two output arrays, which
// transform() sizes to match the input.
struct spectrum {
    std::vector<float> re, im;
    explicit spectrum(std::size_t n) : re(n, 0.0f), im(n, 0.0f) {}
    std::complex<float> at(std::size_t k) const { return {re[k], im[k]}; }
};

// A null im stands for purely real input. The expected return value 1 means success, so each test
// that goes through here also checks that its arguments were accepted.
spectrum transform(const std::vector<float>& re, const std::vector<float>* im, int inverse) {
    spectrum out(re.size());
    EXPECT_EQ(fft_float(static_cast<std::uint32_t>(re.size()), inverse, re.data(), im ? im->data() : nullptr,
                        out.re.data(), out.im.data()),
              1);
    return out;
}

// Samples a wave that runs through exactly bin whole periods in n samples; a broken period would
// spread over many bins. The angle is computed in double, so the only single-precision rounding is
// the final cast.
std::vector<float> tone(std::size_t n, std::size_t bin, double (*wave)(double)) {
    std::vector<float> samples(n);
    for (std::size_t j = 0; j < n; ++j) {
        samples[j] = static_cast<float>(wave(2.0 * std::numbers::pi * double(bin) * double(j) / double(n)));
    }
    return samples;
}

// Plain wrappers, as std::cos and std::sin are overloaded and their names alone don't select one
// function to point to.
double cosine(double x) { return std::cos(x); }
double sine(double x) { return std::sin(x); }

struct tone_case {
    std::size_t n;
    std::size_t bin;
};
// Each bin lies above 0 and below n / 2, so a bin and its mirror n - bin are two different places:
// 3 and 5 for {8, 3}, 511 and 513 for the last case. On bin 0 or n / 2 the two halves of a real
// tone would meet, and the expected 0.5 would not hold.
const tone_case tones[] = {{8, 1}, {8, 3}, {64, 5}, {256, 100}, {1024, 1}, {1024, 37}, {1024, 511}};

// Every bin but the expected ones stays below this magnitude.
constexpr float leakage = 2e-3f;

}  // namespace

TEST(Fft, RealToneWithInverseSetPeaksAtItsBinAndMirror) {
    for (auto [n, bin] : tones) {
        const spectrum cos_out = transform(tone(n, bin, cosine), nullptr, 1);
        const spectrum sin_out = transform(tone(n, bin, sine), nullptr, 1);
        for (std::size_t k = 0; k < n; ++k) {
            if (k == bin || k == n - bin) {
                // Scaled by 1/n; the negative exponent puts -i/2 of a sine at +bin.
                EXPECT_NEAR(cos_out.re[k], 0.5f, 1e-3f) << n << " " << bin << " " << k;
                EXPECT_NEAR(cos_out.im[k], 0.0f, 1e-3f) << n << " " << bin << " " << k;
                EXPECT_NEAR(sin_out.im[k], k == bin ? -0.5f : 0.5f, 1e-3f) << n << " " << bin << " " << k;
            } else {
                EXPECT_LT(std::abs(cos_out.at(k)), leakage) << n << " " << bin << " " << k;
                EXPECT_LT(std::abs(sin_out.at(k)), leakage) << n << " " << bin << " " << k;
            }
        }
    }
}

TEST(Fft, ComplexToneFindsOneBinInEachDirection) {
    for (auto [n, bin] : tones) {
        const std::vector<float> re = tone(n, bin, cosine);
        const std::vector<float> im = tone(n, bin, sine);  // e^(+2 pi i bin j / n)
        const spectrum scaled = transform(re, &im, 1);
        const spectrum summed = transform(re, &im, 0);
        // The positive exponent matches the tone e^(+2 pi i bin j / n) at the bin that completes
        // it to n. For {8, 3} the unscaled peak is 8 at bin 5, while the scaled direction has 1 at
        // bin 3.
        const std::size_t mirror = n - bin;
        for (std::size_t k = 0; k < n; ++k) {
            EXPECT_NEAR(std::abs(scaled.at(k)), k == bin ? 1.0f : 0.0f, leakage) << n << " " << bin << " " << k;
            // Nothing is divided here, so rounding errors grow along with the peak and the
            // tolerance is multiplied by n.
            EXPECT_NEAR(std::abs(summed.at(k)), k == mirror ? float(n) : 0.0f, leakage * float(n))
                << n << " " << bin << " " << k;
        }
    }
}

TEST(Fft, ConstantInputIsAllInBinZero) {
    const spectrum out = transform(std::vector<float>(8, 1.0f), nullptr, 1);
    // Eight ones add up to 8, and the division by n brings that to 1.
    EXPECT_FLOAT_EQ(out.re[0], 1.0f);
    for (std::size_t k = 0; k < 8; ++k) {
        if (k != 0) {
            EXPECT_NEAR(out.re[k], 0.0f, 1e-6f) << k;
        }
        EXPECT_NEAR(out.im[k], 0.0f, 1e-6f) << k;
    }
}

TEST(Fft, DirectionsUndoEachOther) {
    // A fixed seed, so a failure can be repeated with the same input.
    std::mt19937 random(7);
    std::uniform_real_distribution<float> value(-1.0f, 1.0f);
    for (std::size_t n : {2u, 16u, 1024u}) {
        std::vector<float> re(n), im(n);
        for (std::size_t i = 0; i < n; ++i) {
            re[i] = value(random);
            im[i] = value(random);
        }
        const spectrum forward = transform(re, &im, 1);
        // The division by n was already done once, in the first direction, so the result is
        // compared with the input without further scaling.
        const spectrum back = transform(forward.re, &forward.im, 0);
        // The twiddle recurrence runs in single precision: its error grows
        // with the block size (about 1e-3 after both directions at 1024).
        const float tolerance = 5e-6f * float(n);
        for (std::size_t i = 0; i < n; ++i) {
            EXPECT_NEAR(back.re[i], re[i], tolerance) << n << " " << i;
            EXPECT_NEAR(back.im[i], im[i], tolerance) << n << " " << i;
        }
    }
}

TEST(Fft, BadArgumentsAreReportedAndLeaveOutputsAlone) {
    // The sevens mark the outputs: any write by a refused call would show in the comparison at the
    // end.
    std::vector<float> in(1024, 1.0f), re(1024, 7.0f), im(1024, 7.0f);
    struct bad_case {
        std::uint32_t n;
        const float* real_in;
        float* real_out;
        float* imag_out;
        const char* message;
    };
    // The order of the checks is part of what is tested. The size comes first, so 1000 with three
    // null pointers still reports the size; after it come RealIn, RealOut and ImagOut, each case
    // leaving a later pointer null as well where there is one.
    for (auto [n, real_in, real_out, imag_out, message] :
         {bad_case{1000, in.data(), re.data(), im.data(), "Error in fft():  NumSamples=1000 is not power of two\n"},
          bad_case{1, in.data(), re.data(), im.data(), "Error in fft():  NumSamples=1 is not power of two\n"},
          bad_case{0, in.data(), re.data(), im.data(), "Error in fft():  NumSamples=0 is not power of two\n"},
          bad_case{1000, nullptr, nullptr, nullptr, "Error in fft():  NumSamples=1000 is not power of two\n"},
          bad_case{8, nullptr, re.data(), nullptr, "Error in fft_float():  RealIn == NULL\n"},
          bad_case{8, in.data(), nullptr, nullptr, "Error in fft_float():  RealOut == NULL\n"},
          bad_case{8, in.data(), re.data(), nullptr, "Error in fft_float():  ImagOut == NULL\n"}}) {
        // Capturing starts and ends within each case, so a message can't run over into the next
        // comparison.
        testing::internal::CaptureStderr();
        EXPECT_EQ(fft_float(n, 1, real_in, nullptr, real_out, imag_out), 0);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), message);
    }
    EXPECT_EQ(re, std::vector<float>(1024, 7.0f));
    EXPECT_EQ(im, std::vector<float>(1024, 7.0f));
}

TEST(Fft, BitHelpers) {
    struct bits_case {
        std::uint32_t n;
        bool power;
        unsigned bits;
    };
    // 1 is treated as no power of two, in line with the transform refusing a single sample. For 0
    // and 1 the bit count is 0; for the others it is the exponent, as 1024 = 2^10.
    for (auto [n, power, bits] : {bits_case{0, false, 0}, bits_case{1, false, 0}, bits_case{2, true, 1},
                                  bits_case{4, true, 2}, bits_case{1024, true, 10}, bits_case{0x80000000u, true, 31}}) {
        EXPECT_EQ(is_power_of_two(n), power) << n;
        EXPECT_EQ(number_of_bits_needed(n), bits) << n;
    }
    EXPECT_EQ(reverse_bits(1, 3), 4u);
    EXPECT_EQ(reverse_bits(6, 3), 3u);
    // Leading zeros take part: in ten bits the value is 0000001011, which reads 1101000000
    // backwards.
    EXPECT_EQ(reverse_bits(0b1011, 10), 0b1101000000u);
    EXPECT_EQ(reverse_bits(0xFF, 4), 0xFu) << "bits above the count are ignored";
}
