#include "audio/kvn_audio_mix_kernel.h"

#include <algorithm>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace {

// The 16-bit result of one sum: truncated toward zero, one step inside the
// range when it leaves it.
inline std::int16_t saturate_mix_sum(double sum) {
    // Clamping first keeps the conversion defined; the two bounds still
    // lie outside the range, so they saturate as any larger value would.
    sum = sum < -32769.0 ? -32769.0 : sum;
    sum = sum > 32768.0 ? 32768.0 : sum;
    const int v = static_cast<int>(sum);
    return static_cast<std::int16_t>(v > 32767 ? 32766 : v < -32768 ? -32767 : v);
}

void add_ramped_scalar(std::int16_t* out, const std::int16_t* in, std::size_t count, std::size_t first, double start,
                       double step) {
    for (std::size_t j = 0; j < count; ++j) {
        const double gain = static_cast<double>(first + j) * step + start;
        out[j] = saturate_mix_sum(gain * in[j] + out[j]);
    }
}

#if defined(__x86_64__)

// Read once at load; the processor's features are probed first, as a
// constructor may run before the probe's own.
const bool mix_kernel_has_avx2 = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") != 0;
}();

// Four sums of gain x in + out, truncated and saturated as saturate_mix_sum does.
__attribute__((target("avx2"))) inline __m128i saturate_mix_sums(__m256d gain, __m128i in, __m128i out) {
    const __m256d low = _mm256_set1_pd(-32769.0);
    const __m256d high = _mm256_set1_pd(32768.0);
    // Explicit multiply then add: the product and the sum are each rounded
    // as the scalar path rounds them.
    __m256d sum = _mm256_add_pd(_mm256_mul_pd(gain, _mm256_cvtepi32_pd(in)), _mm256_cvtepi32_pd(out));
    sum = _mm256_min_pd(_mm256_max_pd(sum, low), high);
    const __m128i v = _mm256_cvttpd_epi32(sum);
    const __m128i two = _mm_set1_epi32(2);
    const __m128i over = _mm_and_si128(_mm_cmpgt_epi32(v, _mm_set1_epi32(32767)), two);
    const __m128i under = _mm_and_si128(_mm_cmplt_epi32(v, _mm_set1_epi32(-32768)), two);
    return _mm_add_epi32(_mm_sub_epi32(v, over), under);
}

__attribute__((target("avx2"))) void add_ramped_avx2(std::int16_t* out, const std::int16_t* in, std::size_t count,
                                                     std::size_t first, double start, double step) {
    std::size_t j = 0;
    const bool constant = step == 0.0;
    const __m256d flat = _mm256_set1_pd(start);
    const __m256d steps = _mm256_set1_pd(step);
    const __m256d starts = _mm256_set1_pd(start);
    for (; j + 8 <= count; j += 8) {
        const __m256i s = _mm256_cvtepi16_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(in + j)));
        const __m256i o = _mm256_cvtepi16_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(out + j)));
        __m256d g0 = flat;
        __m256d g1 = flat;
        if (!constant) {
            // The sample indices are exact in double, so each gain is the
            // scalar path's index x step + start.
            const auto k = static_cast<double>(first + j);
            g0 = _mm256_add_pd(_mm256_mul_pd(_mm256_setr_pd(k, k + 1, k + 2, k + 3), steps), starts);
            g1 = _mm256_add_pd(_mm256_mul_pd(_mm256_setr_pd(k + 4, k + 5, k + 6, k + 7), steps), starts);
        }
        const __m128i v0 = saturate_mix_sums(g0, _mm256_castsi256_si128(s), _mm256_castsi256_si128(o));
        const __m128i v1 = saturate_mix_sums(g1, _mm256_extracti128_si256(s, 1), _mm256_extracti128_si256(o, 1));
        // v0 and v1 already lie in the 16-bit range: the pack only narrows.
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + j), _mm_packs_epi32(v0, v1));
    }
    add_ramped_scalar(out + j, in + j, count - j, first + j, start, step);
}

#endif

}  // namespace

namespace kvn_audio_mix_kernel {

void add_ramped(std::int16_t* out, const std::int16_t* in, std::size_t count, std::size_t first, double start,
                double step) {
#if defined(__x86_64__)
    if (mix_kernel_has_avx2) {
        add_ramped_avx2(out, in, count, first, start, step);
        return;
    }
#endif
    add_ramped_scalar(out, in, count, first, start, step);
}

span min_max(const std::int16_t* block, std::size_t count) {
    if (count == 0) return {};
    std::size_t j = 0;
    std::int16_t low = block[0];
    std::int16_t high = block[0];
#if defined(__x86_64__)
    if (count >= 8) {
        __m128i lows = _mm_loadu_si128(reinterpret_cast<const __m128i*>(block));
        __m128i highs = lows;
        for (j = 8; j + 8 <= count; j += 8) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(block + j));
            lows = _mm_min_epi16(lows, v);
            highs = _mm_max_epi16(highs, v);
        }
        alignas(16) std::int16_t l[8];
        alignas(16) std::int16_t h[8];
        _mm_store_si128(reinterpret_cast<__m128i*>(l), lows);
        _mm_store_si128(reinterpret_cast<__m128i*>(h), highs);
        low = *std::min_element(l, l + 8);
        high = *std::max_element(h, h + 8);
    }
#endif
    for (; j < count; ++j) {
        low = std::min(low, block[j]);
        high = std::max(high, block[j]);
    }
    return {low, high};
}

}  // namespace kvn_audio_mix_kernel
