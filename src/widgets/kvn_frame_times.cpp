/*
 * Keeps recent frame times in a queue and derives the rate from its two ends, with each function
 * holding the lock throughout, so a reset falls between two calls.
 */
#include "widgets/kvn_frame_times.h"

#include <deque>
#include <mutex>

#include "foundation/math/kvn_float_compare.h"

namespace {

struct frame_times {
    std::mutex lock;
    std::deque<double> times;  // engine times, oldest first
};

frame_times& recorded() {
    static frame_times value;
    return value;
}

}  // namespace

void record_frame_time(double engine_time_ms, std::size_t max_entries) {
    frame_times& f = recorded();
    const std::lock_guard<std::mutex> guard(f.lock);
    // Trimming follows the append, so a max_entries of 0 leaves the queue empty.
    f.times.push_back(engine_time_ms);
    while (f.times.size() > max_entries) f.times.pop_front();
}

float get_measured_framerate() {
    frame_times& f = recorded();
    const std::lock_guard<std::mutex> guard(f.lock);
    if (f.times.size() < 2) return 0.0f;
    // Subtracted as doubles first, because large engine times narrowed to float would lose
    // milliseconds.
    const auto span = static_cast<float>(f.times.back() - f.times.front());
    if (float_equals(span, 0.0f)) return 0.0f;
    // Entries at 0, 20 and 40 ms enclose two frames: 2 * 1000 / 40 = 50.
    return static_cast<float>(f.times.size() - 1) * 1000.0f / span;
}

void reset_frame_times() {
    frame_times& f = recorded();
    const std::lock_guard<std::mutex> guard(f.lock);
    f.times.clear();
}

std::size_t frame_time_count() {
    frame_times& f = recorded();
    const std::lock_guard<std::mutex> guard(f.lock);
    return f.times.size();
}
