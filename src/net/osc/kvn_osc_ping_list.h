// kvn_osc_ping_list: the echo times to the master, in microseconds, oldest
// first, at most max_samples of them. The clock nudge takes half their mean
// as the one-way delay to the master.
//
// Threads: any; every call takes the list's lock.
#pragma once
#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>

class kvn_osc_ping_list {
public:
    static constexpr std::size_t max_samples = 300;

    // Appends a sample; past max_samples the oldest goes.
    void add(std::int32_t echo_us);
    // Half the mean echo time in whole microseconds (the integer mean,
    // halved towards zero); 0 while the list is empty.
    std::int64_t half_mean_us() const;
    std::size_t size() const;
    std::int32_t oldest() const;

private:
    mutable std::mutex lock_;
    std::deque<std::int32_t> samples_;
};
