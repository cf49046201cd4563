/*
 * Transforms n complex samples by first copying them into the output arrays in bit-reversed order,
 * then combining them there in passes over blocks of 2, 4, 8 and so on up to n. Each pass relies
 * on the previous one having finished all blocks of half its size. The inverse flag picks the sign
 * of the angle and adds a final division by n.
 */
#include "foundation/math/kvn_fft.h"

#include <cmath>
#include <cstdio>
#include <numbers>

namespace {

bool reject_missing(const void* array, const char* name) {
    if (array) return false;
    std::fprintf(stderr, "Error in fft_float():  %s == NULL\n", name);
    return true;
}

// One pass over all blocks of one size: the butterflies of every block.
// The twiddle factor of butterfly m is cos(m*delta) - i*sin(m*delta); both
// parts follow a(m) = 2*cos(delta)*a(m-1) - a(m-2), started from m = -2, -1.
void butterfly_pass(std::uint32_t n, std::uint32_t block_size, double angle_numerator, float* re, float* im) {
    const float delta = static_cast<float>(angle_numerator / block_size);
    const float cos_m2 = std::cos(-2.0f * delta);
    const float cos_m1 = std::cos(-delta);
    const float sin_m2 = -std::sin(-2.0f * delta);
    const float sin_m1 = -std::sin(-delta);
    // The recurrence needs cosine and sine only for the start values, so the inner loop calls no
    // trigonometric function. The start values are restored for every block, which also keeps
    // rounding errors from carrying over between blocks.
    const float w = 2.0f * cos_m1;
    const std::uint32_t half = block_size / 2;
    for (std::uint32_t start = 0; start < n; start += block_size) {
        float cos_a[3] = {0.0f, cos_m1, cos_m2};
        float sin_a[3] = {0.0f, sin_m1, sin_m2};
        for (std::uint32_t m = 0; m < half; ++m) {
            cos_a[0] = w * cos_a[1] - cos_a[2];
            cos_a[2] = cos_a[1];
            cos_a[1] = cos_a[0];
            sin_a[0] = w * sin_a[1] - sin_a[2];
            sin_a[2] = sin_a[1];
            sin_a[1] = sin_a[0];
            const std::uint32_t k = start + m;
            const std::uint32_t l = k + half;
            const float tr = cos_a[0] * re[l] - sin_a[0] * im[l];
            const float ti = cos_a[0] * im[l] + sin_a[0] * re[l];
            // Entry l must be written first, because it needs the old value of entry k; tr and ti
            // already hold what is needed of the old entry l.
            re[l] = re[k] - tr;
            im[l] = im[k] - ti;
            re[k] += tr;
            im[k] += ti;
        }
    }
}

}  // namespace

// n & (n - 1) clears the lowest set bit: 8 & 7 is 0, but 6 & 5 leaves 4.
bool is_power_of_two(std::uint32_t n) { return n >= 2 && (n & (n - 1)) == 0; }

unsigned number_of_bits_needed(std::uint32_t n) {
    if (n < 2) return 0;
    unsigned bits = 0;
    while ((1u << bits) < n && bits < 31) ++bits;
    return bits;
}

std::uint32_t reverse_bits(std::uint32_t index, unsigned bits) {
    std::uint32_t reversed = 0;
    for (unsigned i = 0; i < bits; ++i) {
        // The lowest bit of index moves to the low end of reversed, pushing earlier bits up: index
        // 3 (011) with 3 bits gives 6 (110).
        reversed = (reversed << 1) | (index & 1u);
        index >>= 1;
    }
    return reversed;
}

int fft_float(std::uint32_t n, int inverse, const float* real_in, const float* imag_in, float* real_out,
              float* imag_out) {
    if (!is_power_of_two(n)) {
        std::fprintf(stderr, "Error in fft():  NumSamples=%u is not power of two\n", n);
        return 0;
    }
    if (reject_missing(real_in, "RealIn") || reject_missing(real_out, "RealOut") ||
        reject_missing(imag_out, "ImagOut")) {
        return 0;
    }
    const unsigned bits = number_of_bits_needed(n);
    for (std::uint32_t i = 0; i < n; ++i) {
        const std::uint32_t j = reverse_bits(i, bits);
        real_out[j] = real_in[i];
        // A missing imaginary input is legal and means a purely real signal, which is why imag_in
        // is not among the arrays checked above.
        imag_out[j] = imag_in ? imag_in[i] : 0.0f;
    }
    const double angle_numerator = inverse ? 2.0 * std::numbers::pi : -2.0 * std::numbers::pi;
    // For n = 2^31 the last shift wraps block_size to 0, and the test against 0 ends the loop
    // there.
    for (std::uint32_t block_size = 2; block_size != 0 && block_size <= n; block_size <<= 1) {
        butterfly_pass(n, block_size, angle_numerator, real_out, imag_out);
    }
    if (inverse) {
        const float scale = static_cast<float>(n);
        for (std::uint32_t i = 0; i < n; ++i) {
            real_out[i] /= scale;
            imag_out[i] /= scale;
        }
    }
    return 1;
}
