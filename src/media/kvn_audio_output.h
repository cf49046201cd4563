// kvn_audio_output: what the media side needs of the audio output: one
// sound source per clip (or live input) that takes interleaved 16-bit
// sound, the output stream's latency and rate, and the resets of a source.
//
// Whoever makes the movie media gives them the output (the composition;
// tests give a counting fake). While no sound device is open the null
// output answers: latency and rate 0, and sources that drop their samples
// and queue nothing.
//
// Threads: the operations of an output and of its sources are called by the GUI
// thread and by decoder threads at the same time; implementations lock.
#pragma once
#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

// One clip's sound feed into the audio output. Counted: its maker holds
// one reference; add_ref and release from any thread; deleted at 0.
class kvn_audiosource {
public:
    // The most bytes one push takes.
    static constexpr std::int32_t max_push_bytes = 131072;

    kvn_audiosource(int sample_rate, int channel_count);
    kvn_audiosource(const kvn_audiosource&) = delete;
    kvn_audiosource& operator=(const kvn_audiosource&) = delete;

    void add_ref();
    void release();

    int sample_rate() const { return sample_rate_; }
    int channel_count() const { return channel_count_; }

    // Queues byte_count bytes of interleaved signed 16-bit sound of
    // channels channels (at most max_push_bytes) at the level given. For
    // each output channel i, mapping[i] is the source channel it plays (-1
    // or a channel not in the sound: none). tempo_factor below 1 asks the
    // output to play faster so that a backlog drains (0.95 or 1.0).
    // Called by the decoder thread of the clip.
    virtual void push(double tempo_factor, int channels, const std::vector<int>& mapping, std::int32_t byte_count,
                      const std::int16_t* samples, double level) = 0;
    // The bytes of this source left in the output's queue after the last
    // mix of one of its channels (not yet played).
    virtual std::int64_t queued_bytes() const = 0;

protected:
    virtual ~kvn_audiosource() = default;

private:
    std::atomic<int> references_{1};
    const int sample_rate_;
    const int channel_count_;
};

// Drops references to a source (release) when the holder goes.
struct kvn_audiosource_release {
    void operator()(kvn_audiosource* source) const {
        if (source) source->release();
    }
};
using kvn_audiosource_ref = std::unique_ptr<kvn_audiosource, kvn_audiosource_release>;

class kvn_audio_output {
public:
    virtual ~kvn_audio_output() = default;
    // Latency of the open stream in seconds: input side for 1, output side
    // otherwise; 0 without a stream.
    virtual double stream_latency(int side) = 0;
    // Sample rate of the open output stream; 0 without a stream.
    virtual double stream_samplerate() = 0;
    // Forgets the queued samples and the play position of the source.
    virtual void reset_source(kvn_audiosource* source) = 0;
    // Marks the source in every output channel (after its channel mapping
    // changed, and when its decoder stops).
    virtual void flag_source(kvn_audiosource* source) = 0;
    // A new source for sound of that rate and channel count, with one
    // reference for the caller.
    virtual kvn_audiosource_ref make_source(int sample_rate, int channel_count) = 0;
};

// An output with no stream whose sources take sound and discard it; owners
// hand it to what plays sound while no sound device is open.
std::shared_ptr<kvn_audio_output> kvn_make_null_audio_output();
