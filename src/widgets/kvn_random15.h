// kvn_random15: a small pseudo-random generator of whole numbers 0..32767,
// the same range on every platform (the C library's rand() range is not).
// Value fades with a random component draw from fade_random(); a test may
// seed it to repeat a sequence.
//
// Threads: one generator per thread of use; fade_random() is the GUI
// thread's.
#pragma once
#include <cstdint>

class kvn_random15 {
public:
    static constexpr int max_value = 32767;

    explicit kvn_random15(std::uint32_t seed = 1) { set_seed(seed); }

    void set_seed(std::uint32_t seed);
    // The next number, 0..max_value.
    int next();

private:
    std::uint64_t state_ = 0;
};

kvn_random15& fade_random();
