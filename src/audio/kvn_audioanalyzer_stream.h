// kvn_audioanalyzer_stream: what the audio analyzer needs to know of the
// audio stream it listens to. The audio output manager answers it
// (kvn_audiomanager_analyzer_stream); tests answer with a fake.
#pragma once
#include <cstddef>
#include <string>

class kvn_audioanalyzer_stream {
public:
    virtual ~kvn_audioanalyzer_stream() = default;
    // GUI thread: whether a stream is open.
    virtual bool is_open() const = 0;
    // Any thread (the audio callback too, without blocking): the open
    // stream's sample rate, 0 without a stream.
    virtual double stream_samplerate() const = 0;
    // GUI thread: the output channels of the open stream, 0 without one.
    virtual std::size_t output_channel_count() const = 0;
    // GUI thread: the display name of the selected device of a side (1: the
    // output, otherwise the input); empty when none is selected.
    virtual std::string selected_device_name(int side) const = 0;
};
