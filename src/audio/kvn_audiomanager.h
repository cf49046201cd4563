// kvn_audiomanager: the audio output manager. It enumerates the audio
// devices through PortAudio, opens one stream (16-bit, one buffer per
// channel, 1024 frames a block) on the chosen output and input device,
// remembers the choice under "/audiomanager/", and mixes the sound of clip
// sources into the stream's channels (kvn_audiomixer).
//
// It is the media's audio output (sources for decoders, the stream's rate
// and latency) and the master output's view of the channels (levels,
// meters, device name). The engine slot starts it (devices, stream from
// the settings) and stops it (settings stored, stream closed) after the
// media cache is gone; the object itself lives as long as the composition.
//
// Its clock is the program's steady time base, which the frame clock and
// the frame pacing read with or without a stream.
//
// Threads: start, stop, the stream operations and the device queries on the
// GUI thread; the stream's rate and latency, the selections and the
// source operations from any thread; the mixing on PortAudio's callback.
#pragma once
#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <portaudio.h>

#include "audio/kvn_audio_device_enumerator.h"
#include "audio/kvn_audiomixer.h"
#include "clips/audio/kvn_audio_output_devices.h"
#include "media/kvn_audio_output.h"

class kvn_config;

class kvn_audiomanager final : public kvn_audio_output, public kvn_audio_output_devices {
public:
    static constexpr int frames_per_buffer = 1024;
    // Positions after construction and after a close.
    static constexpr int not_chosen = -33;
    static constexpr int closed = -1;
    // PortAudio's internal error, the answer when an exception passes.
    static constexpr int internal_error = -9986;

    // The steady clock in milliseconds since its first call (which answers
    // 0), with sub-millisecond resolution. Never goes back. Any thread.
    static double clock_ms();

    // config: where the choice is read and stored (it outlives this object);
    // devices: where the devices come from (null: PortAudio's).
    explicit kvn_audiomanager(kvn_config& config, std::unique_ptr<kvn_audio_device_enumerator> devices = {});
    ~kvn_audiomanager() override;
    kvn_audiomanager(const kvn_audiomanager&) = delete;
    kvn_audiomanager& operator=(const kvn_audiomanager&) = delete;

    // Start: reads "open_audio"; when set, initialises PortAudio, lists the
    // devices and opens the stream from the settings. A001 / A002 as info
    // lines when that fails. Stop: stores the settings of an open stream,
    // closes it and lets PortAudio go.
    void start();
    void stop();

    // Opens the stream on the devices at those list positions (an invalid
    // position leaves its direction out). Returns PortAudio's error code, 0
    // on success; the manager is closed on failure.
    int reopen_stream(int output_position, int input_position, double sample_rate, double latency);
    void open_from_settings();
    int open_default_devices();
    void store_settings();
    void close_stream();

    bool is_open() const { return stream_ != nullptr; }
    // The output channels of the open stream (0 without one).
    std::size_t device_count() const { return mixer_->channel_count(); }
    // 1: input, otherwise output; seconds, 0 without stream.
    double stream_latency(int direction) override;
    double stream_samplerate() override { return samplerate_.load(); }
    int selected_device_index(int direction) const;
    std::string selected_device_name(int direction) const;
    std::string selected_device_indexed_name(int direction) const;
    std::vector<std::string> device_names(int direction) const;
    std::vector<std::string> supported_samplerates(int direction, int position) const;
    static std::string error_text(int code);
    // Every enumerated device (both lists, in list order).
    const std::vector<t_audio_device>& output_devices() const { return outputs_; }
    const std::vector<t_audio_device>& input_devices() const { return inputs_; }

    // The media's audio output.
    void reset_source(kvn_audiosource* source) override { mixer_->reset_source(source); }
    void flag_source(kvn_audiosource* source) override { mixer_->flag_source(source); }
    kvn_audiosource_ref make_source(int sample_rate, int channel_count) override;

    // The master output's view of the channels.
    std::size_t channel_count() const override { return device_count(); }
    const std::string& selected_device_name() const override { return device_name_; }
    std::vector<float> channel_levels() const override { return mixer_->channel_meters(); }
    void set_stream(std::size_t, std::string) override {}
    void set_measured_level(std::size_t, float) override {}
    void set_channel_level(std::size_t channel, float factor) override;
    float channel_level(std::size_t channel) const override { return mixer_->channel_level(channel); }

    kvn_audiomixer& mixer() { return *mixer_; }

private:
    void enumerate();
    static int stream_callback(const void* input, void* output, unsigned long frames,
                               const PaStreamCallbackTimeInfo* time, PaStreamCallbackFlags flags, void* user);
    const std::vector<t_audio_device>& list(int direction) const { return direction == 1 ? inputs_ : outputs_; }
    bool valid(int direction, int position) const {
        return position >= 0 && static_cast<std::size_t>(position) < list(direction).size();
    }

    kvn_config& config_;
    std::unique_ptr<kvn_audio_device_enumerator> enumerator_;
    std::shared_ptr<kvn_audiomixer> mixer_;
    bool initialised_ = false;
    PaStream* stream_ = nullptr;
    std::vector<t_audio_device> inputs_;
    std::vector<t_audio_device> outputs_;
    std::atomic<int> selected_input_{not_chosen};
    std::atomic<int> selected_output_{not_chosen};
    std::atomic<double> latency_in_{0.0};
    std::atomic<double> latency_out_{0.0};
    std::atomic<double> samplerate_{0.0};
    std::string device_name_;
    // Every enumerated device by indexed name (also devices of no channel).
    std::map<std::string, t_audio_device> by_indexed_name_;
    // The output latency and rate of the last stream opened with an output.
    double output_latency_ = 0.0;
    double output_rate_ = 0.0;
    std::once_flag time_scale_read_;
    bool time_scaled_ = true;
};
