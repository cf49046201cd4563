/*
 * Publishes the output channels with their levels and meters as one set object and moves sound
 * through it. A push has the source split its block into planes and queues them as the routing
 * says; the callback mixes each channel, measures the result and feeds the analyzer. Calls outside
 * the callback take a shared_ptr to the set and use it to their end, while the callback follows
 * the raw pointer running_. A rebuild swaps both, so it relies on the callback standing still.
 */
#include "audio/kvn_audiomixer.h"

#include <algorithm>
#include <stdexcept>
#include <string>
#include <thread>

#include "audio/kvn_audio_mix_kernel.h"
#include "audio/kvn_audiomixer_source.h"
#include "foundation/report/kvn_caught_fault_report.h"
#include "foundation/system/kvn_shell_state.h"
#include "startup/kvn_startup_flag.h"

// An empty, closed set is published at once, so current() never yields null. running_ stays null
// until the first rebuild, and process returns 0 until then.
kvn_audiomixer::kvn_audiomixer() { set_.store(std::make_shared<channel_set>()); }

std::size_t kvn_audiomixer::ring_bytes_for(double output_rate) {
    // The rate itself serves as the byte count: 48000 Hz asks for 48000 bytes, 24000 samples or
    // half a second, before the rounding. The lower bound of 1 keeps a zero or negative rate out
    // of the unsigned cast.
    return kvn_audio_ring::round_up_pow2(static_cast<std::size_t>(std::max(1.0, output_rate)));
}

std::size_t kvn_audiomixer::preload_bytes_for(double output_rate, double output_latency, double preload_factor) {
    const auto d = static_cast<std::int32_t>(output_latency * preload_factor * output_rate);
    if (d <= 0) return 0;
    // Rounds up to whole blocks: 0.05 s at factor 2 and 48000 Hz is d = 4800, so 4799 / 2048 + 1 =
    // 3 blocks or 12288 bytes. The d - 1 keeps exactly 2048 samples at one block.
    const auto blocks = static_cast<std::size_t>((d - 1) / preload_block_samples + 1);
    return blocks * preload_block_samples * sizeof(std::int16_t);
}

void kvn_audiomixer::rebuild_mix_channels(bool open, std::size_t output_channels, std::size_t input_channels,
                                          double output_rate, double output_latency, double preload_factor) {
    auto next = std::make_shared<channel_set>();
    next->open = open;
    next->input_channels = input_channels;
    const std::shared_ptr<channel_set> previous = current();
    if (open && output_channels > 0) {
        const std::size_t ring = ring_bytes_for(output_rate);
        const std::size_t preload = preload_bytes_for(output_rate, output_latency, preload_factor);
        for (std::size_t i = 0; i < output_channels; ++i)
            next->channels.push_back(std::make_unique<kvn_audiomixchannel>(ring, preload));
        next->level_count = output_channels;
    } else {
        // Without output the levels and meters keep their size and values.
        next->level_count = previous->level_count;
    }
    next->levels = std::make_unique<std::atomic<float>[]>(next->level_count);
    next->meters = std::make_unique<std::atomic<float>[]>(next->level_count);
    // Only an open with outputs resets the values to 1. Otherwise level_count came from previous,
    // so the copy below stays within its arrays.
    const bool fresh = open && output_channels > 0;
    for (std::size_t i = 0; i < next->level_count; ++i) {
        next->levels[i].store(fresh ? 1.0f : previous->levels[i].load());
        next->meters[i].store(fresh ? 1.0f : previous->meters[i].load());
    }
    // running_ leaves the old set first, because the store to set_ may release the last reference
    // and destroy it.
    running_.store(next.get());
    set_.store(std::move(next));
}

bool kvn_audiomixer::is_open() const { return current()->open; }

std::size_t kvn_audiomixer::channel_count() const { return current()->channels.size(); }

float kvn_audiomixer::set_channel_level(std::size_t channel, float level) {
    const std::shared_ptr<channel_set> set = current();
    if (channel >= set->level_count)
        throw std::out_of_range("audio channel " + std::to_string(channel) + " of " + std::to_string(set->level_count));
    return set->levels[channel].exchange(level);
}

float kvn_audiomixer::channel_level(std::size_t channel) const {
    const std::shared_ptr<channel_set> set = current();
    return channel < set->level_count ? set->levels[channel].load() : 1.0f;
}

std::vector<float> kvn_audiomixer::channel_meters() const {
    const std::shared_ptr<channel_set> set = current();
    std::vector<float> meters(set->level_count);
    for (std::size_t i = 0; i < set->level_count; ++i) meters[i] = set->meters[i].load();
    return meters;
}

std::size_t kvn_audiomixer::entry_count(std::size_t channel) const {
    const std::shared_ptr<channel_set> set = current();
    return channel < set->channels.size() ? set->channels[channel]->entry_count() : 0;
}

void kvn_audiomixer::push(kvn_audiomixer_source& source, double time_scale, int channels,
                          const std::vector<int>& routing, std::int32_t byte_count, const std::int16_t* samples,
                          double gain) {
    source.set_gain(gain);
    const std::shared_ptr<channel_set> set = current();
    if (!set->open) return;
    // prepare divides by the channel count and casts the byte count to an unsigned type, so both
    // must be positive here.
    if (byte_count > max_push_bytes || byte_count <= 0 || channels <= 0 || !samples) return;
    try {
        const std::size_t frames = source.prepare(time_scale, channels, byte_count, samples);
        if (frames == 0) return;
        const std::size_t outputs = std::min(set->channels.size(), set->level_count);
        // With a stereo source and routing {1, -1, 0}, output 0 gets plane 1, output 1 nothing and
        // output 2 plane 0. Entries past the outputs are ignored.
        for (std::size_t i = 0; i < routing.size() && i < outputs; ++i) {
            const int from = routing[i];
            if (from < 0 || from >= channels) continue;
            set->channels[i]->queue(source, source.plane(from), frames);
        }
    } catch (...) {
        static kvn_caught_fault_report report("kvn_audiomixer: a pushed sound block");
        report.report_current_exception();
    }
}

void kvn_audiomixer::flag_source(const kvn_audiosource* source) {
    const std::shared_ptr<channel_set> set = current();
    for (const auto& channel : set->channels) channel->flag_source(source);
}

void kvn_audiomixer::reset_source(const kvn_audiosource* source) {
    const std::shared_ptr<channel_set> set = current();
    for (const auto& channel : set->channels) channel->reset_source(source);
}

void kvn_audiomixer::release_dropped() {
    const std::shared_ptr<channel_set> set = current();
    for (const auto& channel : set->channels) channel->release_dropped();
}

int kvn_audiomixer::process(const std::int16_t* const* inputs, std::int16_t* const* outputs,
                            std::size_t frames) noexcept {
    if (kvn_shell::is_shutting_down()) return 2;
    channel_set* set = running_.load();
    if (!set || frames == 0) return 0;
    const std::size_t count = outputs ? set->channels.size() : 0;
    // While this holds the outputs are silent, the rings are not emptied and the meters keep their
    // values.
    if (is_starting_up()) {
        for (std::size_t i = 0; i < count; ++i) std::fill(outputs[i], outputs[i] + frames, std::int16_t{0});
        return 0;
    }
    for (std::size_t i = 0; i < count; ++i) {
        std::int16_t* out = outputs[i];
        const float level = i < set->level_count ? set->levels[i].load() : 0.0f;
        set->channels[i]->mix(out, frames, level);
        const kvn_audio_mix_kernel::span span = kvn_audio_mix_kernel::min_max(out, frames);
        // A block from -8192 to 8192 gives 2 x 16384 / 65535, about 0.5; from half the full swing
        // up the meter reads 1.
        const double meter =
            2.0 * static_cast<double>(static_cast<float>(span.high) - static_cast<float>(span.low)) / 65535.0;
        if (i < set->level_count) set->meters[i].exchange(static_cast<float>(std::min(1.0, std::max(0.0, meter))));
    }
    feed_analyzer(*set, inputs, outputs);
    return 0;
}

void kvn_audiomixer::feed_analyzer(const channel_set& set, const std::int16_t* const* inputs,
                                   std::int16_t* const* outputs) {
    // Counted before the pointer is loaded: either this block already sees the null from
    // set_analyzer, or set_analyzer sees the count and waits.
    feeding_.fetch_add(1);
    if (kvn_audio_analyzer_feed* analyzer = analyzer_.load()) {
        const bool output_side = analyzer->source_side() == 1;
        const int index = analyzer->channel_index();
        const std::size_t side_channels = output_side ? set.channels.size() : set.input_channels;
        const std::int16_t* const* side = output_side ? outputs : inputs;
        if (side && index >= 0 && static_cast<std::size_t>(index) < side_channels) analyzer->feed(side[index]);
    }
    feeding_.fetch_sub(1);
}

void kvn_audiomixer::set_analyzer(kvn_audio_analyzer_feed* analyzer) {
    analyzer_.store(analyzer);
    if (!analyzer)
        while (feeding_.load() != 0) std::this_thread::yield();
}
