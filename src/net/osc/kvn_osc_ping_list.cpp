/*
 * Keeps a bounded window of echo times: adding pushes at the back and trims the front, so the mean
 * follows the recent samples.
 */
#include "net/osc/kvn_osc_ping_list.h"

void kvn_osc_ping_list::add(std::int32_t echo_us) {
    std::lock_guard guard(lock_);
    samples_.push_back(echo_us);
    while (samples_.size() > max_samples) samples_.pop_front();
}

std::int64_t kvn_osc_ping_list::half_mean_us() const {
    std::lock_guard guard(lock_);
    if (samples_.empty()) return 0;
    std::int64_t sum = 0;
    for (const std::int32_t sample : samples_) sum += sample;
    // Samples 1000, 1001 and 1004 give 3005 / 3 = 1001, then 500.
    return sum / static_cast<std::int64_t>(samples_.size()) / 2;
}

std::size_t kvn_osc_ping_list::size() const {
    std::lock_guard guard(lock_);
    return samples_.size();
}

std::int32_t kvn_osc_ping_list::oldest() const {
    std::lock_guard guard(lock_);
    return samples_.empty() ? 0 : samples_.front();
}
