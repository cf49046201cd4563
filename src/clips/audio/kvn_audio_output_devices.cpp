/*
 * Keeps the channel count, device name, measured levels and level factors of an output in fixed
 * arrays.
 */
#include "clips/audio/kvn_audio_output_devices.h"

#include <algorithm>
#include <utility>

kvn_audio_output_devices::kvn_audio_output_devices() {
    // The member initializer leaves the factors at 0, so 1 is stored to let untouched channels
    // through unchanged.
    for (std::atomic<float>& factor : factors_) factor.store(1.0f);
}

void kvn_audio_output_devices::set_stream(std::size_t channels, std::string device_name) {
    // The limit keeps every index below channels_ inside the arrays; 80 channels become 64.
    channels_ = std::min(channels, max_channels);
    device_name_ = std::move(device_name);
}

std::vector<float> kvn_audio_output_devices::channel_levels() const {
    std::vector<float> levels(channels_);
    for (std::size_t i = 0; i < channels_; ++i) levels[i] = measured_[i].load(std::memory_order_relaxed);
    return levels;
}

void kvn_audio_output_devices::set_measured_level(std::size_t channel, float level) {
    if (channel < channels_) measured_[channel].store(level, std::memory_order_relaxed);
}

void kvn_audio_output_devices::set_channel_level(std::size_t channel, float factor) {
    if (channel < channels_) factors_[channel].store(factor, std::memory_order_relaxed);
}

float kvn_audio_output_devices::channel_level(std::size_t channel) const {
    // Tested against the array size, so a factor stays readable after the stream shrinks.
    return channel < max_channels ? factors_[channel].load(std::memory_order_relaxed) : 1.0f;
}
