// kvn_audio_output_devices: the audio output's channels as the master
// output's faders see them: how many output channels the open stream has,
// the level each one measures (the faders' meters), the level factor the
// mixer applies to each one (the faders' values) and the name of the
// device in use. This class stands for a stereo output while there is no
// audio manager (two silent channels, no device name); the audio manager
// overrides the members with its stream's channels.
//
// Threads: the channel count and the device name change on the GUI thread
// only; the measured levels and the level factors are atomic per channel,
// so the audio thread writes and reads them at any time.
#pragma once
#include <array>
#include <atomic>
#include <cstddef>
#include <string>
#include <vector>

class kvn_audio_output_devices {
public:
    // Most channels an output can have.
    static constexpr std::size_t max_channels = 64;

    kvn_audio_output_devices();
    virtual ~kvn_audio_output_devices() = default;
    kvn_audio_output_devices(const kvn_audio_output_devices&) = delete;
    kvn_audio_output_devices& operator=(const kvn_audio_output_devices&) = delete;

    // The open stream's channels (at most max_channels; 0: no stream) and
    // its device. Level factors of channels that stay are kept.
    virtual void set_stream(std::size_t channels, std::string device_name);
    virtual std::size_t channel_count() const { return channels_; }
    virtual const std::string& selected_device_name() const { return device_name_; }

    // The measured level of every channel (0..1), in channel order.
    virtual std::vector<float> channel_levels() const;
    virtual void set_measured_level(std::size_t channel, float level);

    // The factor the mixer applies to a channel (default 1); channels past
    // the stream's are ignored.
    virtual void set_channel_level(std::size_t channel, float factor);
    virtual float channel_level(std::size_t channel) const;

private:
    std::size_t channels_ = 2;
    std::string device_name_;
    std::array<std::atomic<float>, max_channels> measured_{};
    std::array<std::atomic<float>, max_channels> factors_{};
};
