#include "widgets/kvn_random15.h"

void kvn_random15::set_seed(std::uint32_t seed) { state_ = seed; }

int kvn_random15::next() {
    // 64-bit linear congruential step (Knuth's MMIX constants); the top bits
    // are the well-mixed ones.
    state_ = state_ * 6364136223846793005ULL + 1442695040888963407ULL;
    return static_cast<int>(state_ >> 49);
}

kvn_random15& fade_random() {
    static kvn_random15 generator;
    return generator;
}
