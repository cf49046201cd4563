// kvn_audiomixer: the mixer behind the audio output's stream. Sources push
// interleaved 16-bit blocks; the stream's callback (process) mixes every
// output channel, measures its meter and feeds the analyzer.
//
// The channels, their levels and meters are one published object: the
// stream's owner replaces it (rebuild_mix_channels) while the stream is
// stopped; a push keeps the object it began with, so a reopen never pulls
// a channel from under a pushing thread.
//
// Threads: push from each source's thread; process on the audio callback;
// rebuild_mix_channels, set_channel_level, flag_source, reset_source and
// set_analyzer on the GUI thread.
#pragma once
#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "audio/kvn_audio_analyzer_feed.h"
#include "audio/kvn_audiomixchannel.h"

class kvn_audiosource;
class kvn_audiomixer_source;

class kvn_audiomixer {
public:
    // The most bytes one push takes.
    static constexpr std::int32_t max_push_bytes = 131072;
    // The silence a new source starts with comes in blocks of this many samples.
    static constexpr int preload_block_samples = 2048;

    kvn_audiomixer();
    kvn_audiomixer(const kvn_audiomixer&) = delete;
    kvn_audiomixer& operator=(const kvn_audiomixer&) = delete;

    // Replaces the channels: output_channels mix channels with rings sized
    // for output_rate and a preload of output_latency x preload_factor x
    // output_rate samples; every level and meter 1. input_channels: the
    // input side of the stream (for the analyzer). open false: no stream
    // (pushes are dropped); the levels and meters keep their size. Only
    // while no callback runs.
    void rebuild_mix_channels(bool open, std::size_t output_channels, std::size_t input_channels, double output_rate,
                              double output_latency, double preload_factor);

    // The ring capacity and the preload (bytes) of a stream of that rate and latency.
    static std::size_t ring_bytes_for(double output_rate);
    static std::size_t preload_bytes_for(double output_rate, double output_latency, double preload_factor);

    bool is_open() const;
    std::size_t channel_count() const;
    // Stores the level of a channel; returns the previous one. Throws
    // std::out_of_range past the channels.
    float set_channel_level(std::size_t channel, float level);
    float channel_level(std::size_t channel) const;
    std::vector<float> channel_meters() const;

    // A source's block: stores the gain, then (with a stream open) queues
    // the block's channels where the routing sends them (entry i: the
    // source channel played on output channel i, -1: none). Blocks over
    // max_push_bytes, or of no channel, are dropped.
    void push(kvn_audiomixer_source& source, double time_scale, int channels, const std::vector<int>& routing,
              std::int32_t byte_count, const std::int16_t* samples, double gain);
    void flag_source(const kvn_audiosource* source);
    void reset_source(const kvn_audiosource* source);
    // Frees what the callback dropped (the GUI thread calls it every frame).
    void release_dropped();

    // The callback: inputs and outputs hold one block per channel of the
    // stream (either may be null). Returns 0 to go on, 2 to end the stream
    // (the program is shutting down).
    int process(const std::int16_t* const* inputs, std::int16_t* const* outputs, std::size_t frames) noexcept;

    // The analyzer fed by every block; null stops the feed and waits for the
    // block in progress.
    void set_analyzer(kvn_audio_analyzer_feed* analyzer);

    // Entries of a channel (tests).
    std::size_t entry_count(std::size_t channel) const;

private:
    struct channel_set {
        bool open = false;
        std::vector<std::unique_ptr<kvn_audiomixchannel>> channels;
        std::unique_ptr<std::atomic<float>[]> levels;
        std::unique_ptr<std::atomic<float>[]> meters;
        std::size_t level_count = 0;
        std::size_t input_channels = 0;
    };
    std::shared_ptr<channel_set> current() const { return set_.load(); }
    void feed_analyzer(const channel_set& set, const std::int16_t* const* inputs, std::int16_t* const* outputs);

    std::atomic<std::shared_ptr<channel_set>> set_;
    // The callback's view of set_: the object set_ keeps alive while the
    // stream runs (it is replaced only while the stream is stopped).
    std::atomic<channel_set*> running_{nullptr};
    std::atomic<kvn_audio_analyzer_feed*> analyzer_{nullptr};
    std::atomic<int> feeding_{0};
};
