// kvn_io_audio_devices: what the External IO dialog's "Audio Devices" page
// asks of the program's audio output: the open stream's devices, rate and
// latency, the rates a device supports, and reopening the stream. The
// program answers with its audio manager; direction 1 is the input side,
// any other value the output side.
//
// GUI thread only.
#pragma once
#include <string>
#include <vector>

class kvn_io_audio_devices {
public:
    virtual ~kvn_io_audio_devices() = default;

    virtual bool is_open() const = 0;
    // "<device>    (<host API>)" per device of the direction.
    virtual std::vector<std::string> device_names(int direction) const = 0;
    // The open stream's device of the direction, -1 when that side is not open.
    virtual int selected_device_index(int direction) const = 0;
    // The supported rates as "%g" texts; empty without a stream.
    virtual std::vector<std::string> supported_samplerates(int direction, int device_index) const = 0;
    // 0 without a stream.
    virtual double stream_samplerate() const = 0;
    // Seconds; 0 without a stream.
    virtual double stream_latency(int direction) const = 0;
    // The audio library's code, 0 when the new stream runs.
    virtual int reopen_stream(int output_index, int input_index, double sample_rate, double latency_seconds) = 0;
    virtual std::string error_text(int code) const = 0;
    // Output channels of the open stream, 0 without one.
    virtual int device_count() const = 0;
};
