/*
 * Works out a tempo from the source that compute is told to use: the beat detector, taps or MIDI
 * clock ticks. All of them share bpm_, and taps or ticks that are too few leave the last tempo
 * standing. ticks_ has its own lock, while taps_ has none here, so add_tap and compute belong on
 * one thread.
 */
#include "audio/kvn_audio_tempo.h"

#include <cmath>

#include "audio/kvn_audio_beat_detector.h"

void kvn_audio_tempo::add_tap(float now_ms) {
    // A long pause starts a new series; otherwise it would count as an interval and drag the mean
    // tempo down.
    if (!taps_.empty() && now_ms - taps_.back() > tap_timeout_ms) taps_.clear();
    taps_.push_back(now_ms);
}

void kvn_audio_tempo::on_midi_clock(std::uint32_t timestamp_ms) {
    const std::lock_guard<std::mutex> guard(ticks_lock_);
    ticks_.push_back(static_cast<float>(timestamp_ms));
    while (ticks_.size() > clock_ticks) ticks_.pop_front();
}

float kvn_audio_tempo::compute(int from, float now_ms, kvn_audio_beat_detector& detector) {
    switch (from) {
        case automatic: {
            const float detected = detector.bpm();
            // Unlike the other sources, this one resets the tempo to 0 when nothing is found.
            bpm_ = std::fabs(detected) > 1e-6f ? detected : 0.0f;
            break;
        }
        case manual: compute_from_taps(now_ms); break;
        case midi_sync: compute_from_clock(); break;
        default: break;
    }
    return bpm_;
}

void kvn_audio_tempo::compute_from_taps(float now_ms) {
    if (taps_.size() < full_taps) return;
    const double span = static_cast<double>(taps_.back()) - static_cast<double>(taps_.front());
    // n taps enclose n - 1 intervals; a mean of 500 ms gives 120.
    const double mean = span / static_cast<double>(taps_.size() - 1);
    if (mean > 0.0) bpm_ = static_cast<float>(60000.0 / mean);
    if (now_ms - taps_.back() > tap_timeout_ms) taps_.clear();
}

void kvn_audio_tempo::compute_from_clock() {
    const std::lock_guard<std::mutex> guard(ticks_lock_);
    if (ticks_.size() < clock_ticks) return;
    // The differences add up to last minus first. At 120 beats per minute that is about 479 ms,
    // and 57500 / 479 rounds to 120.
    double sum = 0.0;
    for (std::size_t i = 1; i < ticks_.size(); ++i)
        sum += static_cast<double>(ticks_[i]) - static_cast<double>(ticks_[i - 1]);
    // 23 intervals span 23/24 of a beat.
    if (sum > 0.0) bpm_ = static_cast<float>(std::floor(57500.0 / sum + 0.5));
}
