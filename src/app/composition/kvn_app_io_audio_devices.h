// kvn_app_io_audio_devices: the External IO dialog's view of the program's
// audio output, answered by the audio manager.
//
// GUI thread only.
#pragma once
#include "dialogs/kvn_io_audio_devices.h"

class kvn_audiomanager;

class kvn_app_io_audio_devices : public kvn_io_audio_devices {
public:
    explicit kvn_app_io_audio_devices(kvn_audiomanager& manager) : manager_(manager) {}

    bool is_open() const override;
    std::vector<std::string> device_names(int direction) const override;
    int selected_device_index(int direction) const override;
    std::vector<std::string> supported_samplerates(int direction, int device_index) const override;
    double stream_samplerate() const override;
    double stream_latency(int direction) const override;
    int reopen_stream(int output_index, int input_index, double sample_rate, double latency_seconds) override;
    std::string error_text(int code) const override;
    int device_count() const override;

private:
    kvn_audiomanager& manager_;
};
