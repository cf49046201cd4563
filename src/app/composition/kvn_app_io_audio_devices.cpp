/*
 * Passes each question on to the audio manager and hands its answer back unchanged. Nothing is
 * cached or checked here, so directions, device indexes and result codes mean what the manager
 * takes them to mean, and two calls in a row may differ if its state has changed in between.
 */
#include "app/composition/kvn_app_io_audio_devices.h"

#include "audio/kvn_audiomanager.h"

bool kvn_app_io_audio_devices::is_open() const { return manager_.is_open(); }

std::vector<std::string> kvn_app_io_audio_devices::device_names(int direction) const {
    return manager_.device_names(direction);
}

int kvn_app_io_audio_devices::selected_device_index(int direction) const {
    return manager_.selected_device_index(direction);
}

std::vector<std::string> kvn_app_io_audio_devices::supported_samplerates(int direction, int device_index) const {
    return manager_.supported_samplerates(direction, device_index);
}

double kvn_app_io_audio_devices::stream_samplerate() const { return manager_.stream_samplerate(); }

double kvn_app_io_audio_devices::stream_latency(int direction) const { return manager_.stream_latency(direction); }

int kvn_app_io_audio_devices::reopen_stream(int output_index, int input_index, double sample_rate,
                                            double latency_seconds) {
    return manager_.reopen_stream(output_index, input_index, sample_rate, latency_seconds);
}

// The lookup is a static function of the manager's class, so the text depends on the code alone
// and not on this manager's stream.
std::string kvn_app_io_audio_devices::error_text(int code) const { return kvn_audiomanager::error_text(code); }

int kvn_app_io_audio_devices::device_count() const { return static_cast<int>(manager_.device_count()); }
