/*
 * Starts PortAudio, lists its devices and keeps at most one stream open, whose callback has the
 * mixer fill the output buffers. start() leads through enumerate() to open_from_settings(), which
 * tries the stored device names, then the stored list positions, then the default devices. Each
 * try goes through reopen_stream(), which closes the previous stream first and leaves the manager
 * closed when it fails. Callers and settings use positions in inputs_ and outputs_, while
 * PortAudio gets the device number found there. The selections, rate and latencies are atomics
 * that describe the open stream and are reset by close_stream().
 */
#include "audio/kvn_audiomanager.h"

#include <time.h>

#include <cstdio>
#include <exception>

#include <wx/string.h>

#include "audio/kvn_audiomixer_source.h"
#include "foundation/config/kvn_config.h"
#include "foundation/report/kvn_report.h"
#include "foundation/system/kvn_shell_state.h"
#include "media/ffmpeg/kvn_ffmpeg_audio_output_rate.h"

namespace {

std::int64_t monotonic_ns() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    // The seconds are widened to 64 bits before the multiplication; 2 s and 5 ns give 2000000005.
    return static_cast<std::int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec;
}

// Device names come as UTF-8 from ALSA and JACK; anything else is read as Latin-1.
std::string display_name(const std::string& name) {
    wxString text = wxString::FromUTF8(name.c_str());
    // FromUTF8 gives an empty string for bytes that are not valid UTF-8, so an empty result from a
    // non-empty name is the sign to fall back.
    if (text.empty() && !name.empty()) text = wxString(name.c_str(), wxConvISO8859_1);
    return text.utf8_string();
}

}  // namespace

double kvn_audiomanager::clock_ms() {
    // The static is set once even when several threads make the first call together, and before
    // the second reading, so the difference is not negative; 1500000 ns give 1.5 ms.
    static const std::int64_t start = monotonic_ns();
    const std::int64_t elapsed = monotonic_ns() - start;
    return static_cast<double>(elapsed) / 1e6;
}

// The mixer exists from here on, so levels, meters and sources can be asked for before a stream is
// opened. The enumerator may stay null until start().
kvn_audiomanager::kvn_audiomanager(kvn_config& config, std::unique_ptr<kvn_audio_device_enumerator> devices)
    : config_(config), enumerator_(std::move(devices)), mixer_(std::make_shared<kvn_audiomixer>()) {}

// After an explicit stop() this stores nothing and does not terminate PortAudio a second time,
// because stream_ and initialised_ are already reset.
kvn_audiomanager::~kvn_audiomanager() { stop(); }

void kvn_audiomanager::start() {
    if (initialised_ || kvn_shell::is_shutting_down()) return;
    if (!config_.get(kvn_settings::audiomanager_out_open_audio)) return;
    try {
        const PaError error = Pa_Initialize();
        // The throw skips the next line, so initialised_ stays false and stop() makes no
        // Pa_Terminate call without a successful Pa_Initialize to match it.
        if (error != paNoError) throw std::runtime_error(Pa_GetErrorText(error));
        initialised_ = true;
        KVN_INFO(wxString::Format("Portaudio Version: %s", Pa_GetVersionText()));
        if (!enumerator_) enumerator_ = std::make_unique<kvn_portaudio_device_enumerator>();
        enumerate();
        open_from_settings();
    } catch (const std::exception& e) {
        KVN_INFO(
            wxString::Format("A001: crash during opening of audio devices. Please ensure default audio input and "
                             "output (%s)",
                             e.what()));
    }
    // This is reached after an exception too, so A002 can follow A001.
    if (!is_open())
        KVN_INFO(
            "A002: No default audio. Please make sure there is a default audio recording and a default audio "
            "playback device");
}

void kvn_audiomanager::stop() {
    // Storing must come before the close: close_stream() sets the selections to -1 and the rate
    // and latencies to 0, and those would otherwise overwrite the user's choice.
    if (is_open()) store_settings();
    close_stream();
    if (initialised_) {
        Pa_Terminate();
        initialised_ = false;
    }
}

void kvn_audiomanager::enumerate() {
    inputs_.clear();
    outputs_.clear();
    std::vector<t_audio_device> seen;
    for (t_audio_device device : enumerator_->devices()) {
        // Devices of the same name are told apart by how many came before: the second "USB"
        // becomes "USB___KVNINDEX___1". The number depends on the order in which the enumerator
        // lists them.
        int same = 0;
        for (const t_audio_device& earlier : seen) same += earlier.name == device.name ? 1 : 0;
        device.indexed_name = device.name + "___KVNINDEX___" + std::to_string(same);
        device.input_position = 0;
        device.output_position = 0;
        if (device.info.maxInputChannels > 0) {
            // The size before the push is the index the device is about to get.
            device.input_position = static_cast<int>(inputs_.size());
            inputs_.push_back(device);
        }
        if (device.info.maxOutputChannels > 0) {
            device.output_position = static_cast<int>(outputs_.size());
            outputs_.push_back(device);
        }
        // The map entry is made after both positions are set. The copy in inputs_ was taken before
        // output_position was known, so a device with both directions has its two positions
        // complete here.
        by_indexed_name_[device.indexed_name] = device;
        seen.push_back(std::move(device));
    }
}

int kvn_audiomanager::reopen_stream(int output_position, int input_position, double sample_rate, double latency) {
    close_stream();
    if (!initialised_) return paNotInitialized;
    PaStreamParameters out{};
    PaStreamParameters in{};
    // An invalid position becomes a null parameter pointer below, which opens the stream in the
    // other direction alone. With both invalid, Pa_OpenStream returns an error.
    const bool has_output = valid(0, output_position);
    const bool has_input = valid(1, input_position);
    if (has_output) {
        const t_audio_device& device = outputs_[static_cast<std::size_t>(output_position)];
        // All channels of the device are opened. paNonInterleaved makes PortAudio hand over one
        // buffer per channel, and the pointer casts in stream_callback() depend on it.
        out = {device.device_number, device.info.maxOutputChannels, paInt16 | paNonInterleaved, latency, nullptr};
    }
    if (has_input) {
        const t_audio_device& device = inputs_[static_cast<std::size_t>(input_position)];
        in = {device.device_number, device.info.maxInputChannels, paInt16 | paNonInterleaved, latency, nullptr};
    }
    PaError error = Pa_OpenStream(&stream_, has_input ? &in : nullptr, has_output ? &out : nullptr, sample_rate,
                                  frames_per_buffer, paNoFlag, &kvn_audiomanager::stream_callback, mixer_.get());
    if (error != paNoError) {
        // The handle is cleared first so that close_stream() does not stop or close a stream that
        // was not opened.
        stream_ = nullptr;
        close_stream();
        return error;
    }
    const PaStreamInfo* info = Pa_GetStreamInfo(stream_);
    // PortAudio may grant other values than those asked for, so its own report is kept; without a
    // report the requested rate stands and the latencies are 0.
    latency_in_.store(info && has_input ? info->inputLatency : 0.0);
    latency_out_.store(info && has_output ? info->outputLatency : 0.0);
    samplerate_.store(info ? info->sampleRate : sample_rate);
    if (has_output) {
        // These two survive close_stream(), which passes them to the mixer again; an input-only
        // stream leaves the values of the last output in place.
        output_latency_ = latency_out_.load();
        output_rate_ = samplerate_.load();
    }
    // The channels exist before the first callback can run.
    const double factor = config_.get(kvn_settings::audiomanager_out_preload_samples_factor);
    mixer_->rebuild_mix_channels(true, has_output ? static_cast<std::size_t>(out.channelCount) : 0,
                                 has_input ? static_cast<std::size_t>(in.channelCount) : 0, output_rate_,
                                 output_latency_, factor);
    // The selections are set before the start; if that fails, close_stream() takes them back.
    if (has_output) selected_output_.store(output_position);
    if (has_input) selected_input_.store(input_position);
    error = Pa_StartStream(stream_);
    if (error != paNoError) {
        close_stream();
        return error;
    }
    if (has_output) {
        kvn_set_audio_output_rate(static_cast<int>(samplerate_.load()));
        // selected_device_name() needs the open stream and the selection set above, so this cannot
        // move further up. For an input-only stream the name stays empty from the close.
        device_name_ = selected_device_name(0);
    }
    return paNoError;
}

void kvn_audiomanager::close_stream() {
    if (stream_) {
        // Pa_StopStream returns once the pending buffers have played, so the callback has ended
        // before the channels are rebuilt below. A failure is only logged, and the handle is given
        // up either way.
        if (Pa_StopStream(stream_) != paNoError) KVN_INFO("IO014: Audio Stream did not stop properly");
        if (Pa_CloseStream(stream_) != paNoError) KVN_INFO("IO015: Audio Stream did not close properly");
        stream_ = nullptr;
    }
    selected_input_.store(closed);
    selected_output_.store(closed);
    latency_in_.store(0.0);
    latency_out_.store(0.0);
    samplerate_.store(0.0);
    device_name_.clear();
    mixer_->rebuild_mix_channels(false, 0, 0, output_rate_, output_latency_, 0.0);
}

void kvn_audiomanager::open_from_settings() {
    const int rate = config_.get(kvn_settings::audiomanager_out_samplerate);
    const double latency = config_.get(kvn_settings::audiomanager_out_latency);
    const std::string out_name = config_.get(kvn_settings::audiomanager_out_devicename_indexed);
    const std::string in_name = config_.get(kvn_settings::audiomanager_in_devicename_indexed);
    const auto out_found = by_indexed_name_.find(out_name);
    const auto in_found = by_indexed_name_.find(in_name);
    // A name that is not found gives -1, which leaves that direction out: a known output with an
    // unknown input opens for output only. With both unknown, the open fails and the stored
    // positions are tried.
    const int out_position = out_found != by_indexed_name_.end() ? out_found->second.output_position : -1;
    const int in_position = in_found != by_indexed_name_.end() ? in_found->second.input_position : -1;
    if (reopen_stream(out_position, in_position, rate, latency) == paNoError) {
        // Storing after a success records the values PortAudio granted and the positions the
        // devices have now.
        store_settings();
        return;
    }
    if (reopen_stream(config_.get(kvn_settings::audiomanager_out_device),
                      config_.get(kvn_settings::audiomanager_in_device), rate, latency) == paNoError) {
        store_settings();
        return;
    }
    if (open_default_devices() == paNoError) store_settings();
}

int kvn_audiomanager::open_default_devices() {
    try {
        close_stream();
        if (!initialised_) return paNotInitialized;
        const auto position_of = [](const std::vector<t_audio_device>& devices, int number) {
            for (std::size_t i = 0; i < devices.size(); ++i)
                if (devices[i].device_number == number) return static_cast<int>(i);
            // When the default is not in the list, the last device is taken: index 2 of three. An
            // empty list gives -1, which valid() refuses.
            return static_cast<int>(devices.size()) - 1;
        };
        // The defaults open at 44100 Hz with a latency of 0.1 s, whatever rate and latency the
        // settings hold.
        return reopen_stream(position_of(outputs_, enumerator_->default_output()),
                             position_of(inputs_, enumerator_->default_input()), 44100.0, 0.1);
    } catch (const std::exception& e) {
        KVN_INFO(
            wxString::Format("A001: crash during opening of audio devices. Please ensure default audio input "
                             "and output (%s)",
                             e.what()));
        return internal_error;
    }
}

// Needs an open stream to have something worth keeping. With an output-only stream the input is
// written as device -1 with an empty name.
void kvn_audiomanager::store_settings() {
    config_.set_int("/audiomanager/out/", "samplerate", static_cast<int>(stream_samplerate()));
    config_.set_int("/audiomanager/out/", "device", selected_device_index(0));
    // The output's latency is the one stored, and open_from_settings() suggests it for both
    // directions the next time.
    config_.set_double("/audiomanager/out/", "latency", stream_latency(0));
    config_.set_string("/audiomanager/out/", "devicename_indexed", selected_device_indexed_name(0));
    config_.set_int("/audiomanager/in/", "device", selected_device_index(1));
    config_.set_string("/audiomanager/in/", "devicename_indexed", selected_device_indexed_name(1));
}

double kvn_audiomanager::stream_latency(int direction) {
    return direction == 1 ? latency_in_.load() : latency_out_.load();
}

// The answer is a position in list(direction), not a PortAudio device number, and is negative when
// nothing is selected: -33 before the first open attempt, -1 after a close.
int kvn_audiomanager::selected_device_index(int direction) const {
    return direction == 1 ? selected_input_.load() : selected_output_.load();
}

std::string kvn_audiomanager::selected_device_name(int direction) const {
    const int position = selected_device_index(direction);
    if (!is_open() || !valid(direction, position)) return {};
    return list(direction)[static_cast<std::size_t>(position)].name;
}

std::string kvn_audiomanager::selected_device_indexed_name(int direction) const {
    const int position = selected_device_index(direction);
    if (!is_open() || !valid(direction, position)) return {};
    return list(direction)[static_cast<std::size_t>(position)].indexed_name;
}

// The names keep the order of the list, so a selected position can index them directly; without a
// stream there are none.
std::vector<std::string> kvn_audiomanager::device_names(int direction) const {
    std::vector<std::string> names;
    if (!is_open()) return names;
    for (const t_audio_device& device : list(direction))
        names.push_back(display_name(device.name) + "    (" + device.host_api_name + ")");
    return names;
}

std::vector<std::string> kvn_audiomanager::supported_samplerates(int direction, int position) const {
    std::vector<std::string> rates;
    if (!is_open() || !valid(direction, position)) return rates;
    const t_audio_device& device = list(direction)[static_cast<std::size_t>(position)];
    PaStreamParameters parameters{};
    parameters.device = device.device_number;
    // The rates are tested with the full channel count, as reopen_stream() would ask for it.
    parameters.channelCount = direction == 1 ? device.info.maxInputChannels : device.info.maxOutputChannels;
    parameters.sampleFormat = paInt16;
    parameters.suggestedLatency =
        direction == 1 ? device.info.defaultLowInputLatency : device.info.defaultLowOutputLatency;
    for (const double rate :
         {8000.0, 9600.0, 11025.0, 12000.0, 16000.0, 22050.0, 24000.0, 32000.0, 44100.0, 48000.0, 88200.0, 96000.0}) {
        const PaError answer = direction == 1 ? Pa_IsFormatSupported(&parameters, nullptr, rate)
                                              : Pa_IsFormatSupported(nullptr, &parameters, rate);
        // Pa_IsFormatSupported answers 0 for a supported format and an error code otherwise.
        if (answer != 0) continue;
        char text[32];
        // "%g" drops the empty decimals: 44100.0 becomes "44100".
        std::snprintf(text, sizeof text, "%g", rate);
        rates.emplace_back(text);
    }
    return rates;
}

std::string kvn_audiomanager::error_text(int code) { return Pa_GetErrorText(code); }

kvn_audiosource_ref kvn_audiomanager::make_source(int sample_rate, int channel_count) {
    // Read once, at the first source.
    std::call_once(time_scale_read_,
                   [this] { time_scaled_ = config_.get(kvn_settings::audiomanager_clips_use_audio_time_scale); });
    return kvn_audiosource_ref(new kvn_audiomixer_source(mixer_, sample_rate, channel_count, time_scaled_));
}

void kvn_audiomanager::set_channel_level(std::size_t channel, float factor) {
    // A level for a channel the mixer does not have is ignored. Tying the release below to channel
    // 0 makes it run once per round of the faders, not once per channel.
    if (channel < mixer_->channel_count()) mixer_->set_channel_level(channel, factor);
    // The faders set the levels every frame: the dropped entries of the
    // callback are freed here, away from it.
    if (channel == 0) mixer_->release_dropped();
}

// Runs on PortAudio's thread, so it must not block for long. It is static and gets the mixer, not
// the manager, through the user pointer given to Pa_OpenStream.
int kvn_audiomanager::stream_callback(const void* input, void* output, unsigned long frames,
                                      const PaStreamCallbackTimeInfo*, PaStreamCallbackFlags, void* user) {
    auto* mixer = static_cast<kvn_audiomixer*>(user);
    const int result = mixer->process(static_cast<const std::int16_t* const*>(input),
                                      static_cast<std::int16_t* const*>(output), frames);
    // A result of 2 from the mixer ends the stream at once; other results keep it running.
    return result == 2 ? paAbort : paContinue;
}
