// kvn_audio_mix_kernel: the per-sample work of the audio callback.
//
// add_ramped adds one source's samples into a channel's 16-bit block with a
// linear gain: sample j gets the gain (first + j) x step + start, the sum is
// computed in double, truncated toward zero and saturated one step inside
// the 16-bit range (above 32767: 32766, below -32768: -32767). Every path
// gives the same result bit for bit; where the processor has AVX2 the block
// is done eight samples at a time.
//
// Threads: pure functions, called on the audio callback.
#pragma once
#include <cstddef>
#include <cstdint>

namespace kvn_audio_mix_kernel {

// out[j] = saturate(trunc(((first + j) x step + start) x in[j] + out[j]))
// for j in 0..count-1. A step of 0 is a constant gain.
void add_ramped(std::int16_t* out, const std::int16_t* in, std::size_t count, std::size_t first, double start,
                double step);

// The smallest and largest sample of a block (0 and 0 for an empty one).
struct span {
    std::int16_t low = 0;
    std::int16_t high = 0;
};
span min_max(const std::int16_t* block, std::size_t count);

}  // namespace kvn_audio_mix_kernel
