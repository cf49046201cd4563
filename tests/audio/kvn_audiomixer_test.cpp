// The mixer without a device: synthetic sources pushed, process called as
// the stream's callback would, the mixed blocks checked sample by sample.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <memory>
#include <thread>
#include <vector>

#include "audio/kvn_audio_ring.h"
#include "audio/kvn_audiomixer.h"
#include "audio/kvn_audiomixer_source.h"
#include "startup/kvn_startup_flag.h"

namespace {

// Runs the mixer and its ring buffer without a sound card. A fixture opens the output channels,
// creates sources that share the mixer, pushes interleaved 16-bit samples and pulls mixed blocks
// into its own buffers, where single samples are compared with worked-out values. The stream has
// to be opened before a push can queue sound, and opening it again drops the queued entries. A
// source starts with a gain rise over its first block, so many tests run process twice and look at
// the second block. The last two tests add threads that push, flag and mix at the same time.
constexpr std::size_t block = 1024;

// Members are destroyed in reverse order, so the source references go before the fixture's own
// share of the mixer. Each source holds a share too, which one test uses to see when a source is
// deleted.
class audiomixer_test : public testing::Test {
protected:
    // Start-up counts as over for every test, because process gives only silence while it lasts.
    // The flag lies outside the fixture, so TearDown puts it back for whatever runs next.
    void SetUp() override { end_startup(); }
    void TearDown() override { restart_startup(); }

    // A stream of channels outputs at 44100 Hz with that output latency
    // (preload factor 0.5).
    void open(std::size_t channels, double latency = 0.0) {
        // Rebuilding also serves as a reset in the middle of a test: the channels come back
        // without entries, and a source registers again with its next push.
        mixer->rebuild_mix_channels(true, channels, 0, 44100.0, latency, 0.5);
        // The buffers start at 123 and not at 0, so a channel that process leaves unwritten fails
        // the checks that expect silence.
        outputs.assign(channels, std::vector<std::int16_t>(block, 123));
    }
    // The returned pointer owns nothing. The reference kept in sources holds the object, so the
    // pointer is good until that list is cleared, or longer if the mixer still holds a reference.
    kvn_audiomixer_source* source(int channels, bool time_scaled = false) {
        sources.emplace_back(new kvn_audiomixer_source(mixer, 44100, channels, time_scaled));
        return static_cast<kvn_audiomixer_source*>(sources.back().get());
    }
    // Frames of interleaved sound where every sample of channel c is values[c].
    static std::vector<std::int16_t> constant(std::size_t frames, const std::vector<std::int16_t>& values) {
        std::vector<std::int16_t> samples;
        for (std::size_t f = 0; f < frames; ++f)
            for (std::int16_t v : values) samples.push_back(v);
        return samples;
    }
    // The channel count comes from the source itself, so samples must be interleaved to match it.
    // The mixer takes a size in bytes, two per sample: 2048 mono samples are passed as 4096.
    void push(kvn_audiomixer_source* s, const std::vector<std::int16_t>& samples, const std::vector<int>& routing,
              double gain = 1.0, double time_scale = 1.0) {
        const int channels = s->channel_count();
        mixer->push(*s, time_scale, channels, routing, static_cast<std::int32_t>(samples.size() * 2), samples.data(),
                    gain);
    }
    void process() {
        std::vector<std::int16_t*> pointers;
        for (auto& out : outputs) pointers.push_back(out.data());
        // A failed ASSERT here returns from this helper only, and the calling test goes on with
        // its next line.
        ASSERT_EQ(mixer->process(nullptr, pointers.data(), block), 0);
    }

    std::shared_ptr<kvn_audiomixer> mixer = std::make_shared<kvn_audiomixer>();
    std::vector<kvn_audiosource_ref> sources;
    // One block per open channel. process hands out raw pointers into these vectors, so open must
    // not run at the same time as process.
    std::vector<std::vector<std::int16_t>> outputs;
};

TEST(audio_ring, takes_what_fits_wraps_and_discards) {
    kvn_audio_ring ring(100);
    // The capacity asked for is rounded up, here from 100 to the next power of two.
    EXPECT_EQ(ring.capacity(), 128u);
    std::vector<std::uint8_t> data(200);
    for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<std::uint8_t>(i);
    EXPECT_EQ(ring.write(data.data(), 200), 128u) << "a write takes what fits";
    std::vector<std::uint8_t> out(100);
    EXPECT_EQ(ring.read(out.data(), 100), 100u);
    EXPECT_EQ(out[99], 99);
    EXPECT_EQ(ring.write(data.data(), 50), 50u) << "the write wraps around the end";
    EXPECT_EQ(ring.read_available(), 78u);
    // After 100 of the 128 bytes were read, 28 remain (values 100 to 127), and the 50 new ones
    // follow from the start of the storage. The read crosses the end: out[27] is 127, out[28] is 0
    // and out[77] is 49.
    EXPECT_EQ(ring.read(out.data(), 100), 78u);
    EXPECT_EQ(out[27], 127);
    EXPECT_EQ(out[28], 0);
    EXPECT_EQ(out[77], 49);
    // The ring is empty at the mark, so the read position already stands there. Discarding up to
    // it must not touch the ten bytes written afterwards.
    const std::uint64_t mark = ring.write_position();
    ring.write(data.data(), 10);
    ring.discard_until(mark);
    EXPECT_EQ(ring.read_available(), 10u) << "only what was written before the mark goes";
}

TEST(audio_ring, sizes_per_output_rate) {
    struct rate_case {
        double rate;
        std::size_t ring;
    };
    // Each expected size in bytes is the smallest power of two not below the rate: 44100 gives
    // 65536, while 32768 is one already and stays as it is.
    for (const rate_case c :
         {rate_case{44100, 65536}, {48000, 65536}, {88200, 131072}, {96000, 131072}, {32768, 32768}, {8000, 8192}})
        EXPECT_EQ(kvn_audiomixer::ring_bytes_for(c.rate), c.ring) << c.rate;
    // Latency times rate times factor gives samples, rounded up to whole blocks of 2048 and then
    // doubled to bytes: 44100 x 0.1 x 0.5 = 2205 becomes 4096 samples, or 8192 bytes.
    EXPECT_EQ(kvn_audiomixer::preload_bytes_for(44100, 0.1, 0.5), 8192u) << "2205 samples: two blocks of 2048";
    EXPECT_EQ(kvn_audiomixer::preload_bytes_for(44100, 0.0, 0.5), 0u);
    EXPECT_EQ(kvn_audiomixer::preload_bytes_for(40960, 0.1, 1.0), 8192u) << "4096 samples: exactly two blocks";
}

TEST_F(audiomixer_test, preload_of_silence_then_a_one_block_rise) {
    open(1, 0.1);
    kvn_audiomixer_source* s = source(1);
    // The preload is queued ahead of these samples when the source first registers, so the sound
    // is only reached in the fifth block.
    push(s, constant(8192, {10000}), {0});
    // 4096 preloaded silent samples: four blocks of nothing.
    for (int b = 0; b < 4; ++b) {
        process();
        for (std::int16_t v : outputs[0]) ASSERT_EQ(v, 0) << "block " << b;
    }
    process();
    EXPECT_EQ(outputs[0][0], 10000) << "the gain rose over the silent blocks";

    // Without a preload the first block of sound rises linearly from 0.
    open(1, 0.0);
    // The same source is used again: the reopening dropped its entry, and this push registers it
    // anew, with the gain back at 0.
    push(s, constant(2048, {10000}), {0});
    process();
    // A stride of 97 spreads the checks over the ramp. At k = 97 the gain is 97 / 1024, so 10000
    // becomes 947.27 and is cut to 947.
    for (std::size_t k = 0; k < block; k += 97)
        EXPECT_EQ(outputs[0][k], static_cast<std::int16_t>(static_cast<double>(k) / block * 10000)) << k;
    process();
    EXPECT_EQ(outputs[0][0], 10000);
}

TEST_F(audiomixer_test, a_level_change_fades_over_one_block) {
    open(1);
    kvn_audiomixer_source* s = source(1);
    // 4096 samples last for exactly the four process calls below, so the fade can only come from
    // the level and not from a source running dry.
    push(s, constant(4096, {20000}), {0});
    process();
    process();
    EXPECT_EQ(outputs[0][500], 20000);
    // The call returns the level it replaces. The new one is reached over the next block: half way
    // at sample 512, and at sample 1023 only 20000 / 1024, about 20, is left.
    EXPECT_FLOAT_EQ(mixer->set_channel_level(0, 0.0f), 1.0f);
    process();
    EXPECT_EQ(outputs[0][0], 20000);
    EXPECT_EQ(outputs[0][512], 10000);
    EXPECT_LT(outputs[0][1023], 30);
    process();
    EXPECT_EQ(outputs[0][0], 0);
    EXPECT_THROW(mixer->set_channel_level(1, 1.0f), std::out_of_range);
}

TEST_F(audiomixer_test, sums_saturate_one_step_inside_the_range) {
    struct sum_case {
        std::int16_t a, b, expected;
    };
    // Only sums outside the 16-bit range are clipped, and they land one step inside it: 40000
    // becomes 32766 and -40000 becomes -32767. Sums that just fit, 32767 and -32768, pass
    // unchanged.
    for (const sum_case c : {sum_case{20000, 20000, 32766},
                             {-20000, -20000, -32767},
                             {16384, 16383, 32767},
                             {-16384, -16384, -32768},
                             {100, -300, -200}}) {
        // Reopening drops the entries of the previous case, whose sources still live in the
        // fixture, so just the two new ones are summed.
        open(1);
        kvn_audiomixer_source* first = source(1);
        kvn_audiomixer_source* second = source(1);
        push(first, constant(2048, {c.a}), {0});
        push(second, constant(2048, {c.b}), {0});
        process();
        process();
        EXPECT_EQ(outputs[0][10], c.expected) << c.a << " + " << c.b;
    }
}

TEST_F(audiomixer_test, routing_sends_source_channels_to_outputs) {
    struct routing_case {
        std::vector<int> routing;
        std::int16_t out0, out1;
    };
    // The routing is indexed by output and names the source channel to play there: {1, 0} swaps
    // the two and {0, 0} plays channel 0 on both. An entry of -1, or a channel the source lacks,
    // gives silence, and entries past the last output are ignored.
    for (const routing_case& c : {routing_case{{0, 1}, 1000, 2000},
                                  {{1, 0}, 2000, 1000},
                                  {{0, 0}, 1000, 1000},
                                  {{-1, 1}, 0, 2000},
                                  {{2, 5}, 0, 0},
                                  {{0, 1, 1}, 1000, 2000}}) {
        open(2);
        kvn_audiomixer_source* s = source(2);
        push(s, constant(2048, {1000, 2000}), c.routing);
        process();
        process();
        EXPECT_EQ(outputs[0][7], c.out0);
        EXPECT_EQ(outputs[1][7], c.out1);
    }
}

TEST_F(audiomixer_test, an_underrun_fades_out_and_back_in) {
    open(1);
    kvn_audiomixer_source* s = source(1);
    // One and a half blocks: the first process call uses 1024 samples for the rise, which leaves
    // 512 for the second.
    push(s, constant(1024 + 512, {8000}), {0});
    process();
    process();
    // 512 samples left: they fade from full gain to 0 over the block.
    EXPECT_EQ(outputs[0][0], 8000);
    // The ramp is measured over the whole block and not over the samples left, so at 256 the gain
    // is 1 - 256 / 1024 = 0.75, and 8000 becomes 6000.
    EXPECT_EQ(outputs[0][256], 6000);
    EXPECT_EQ(outputs[0][600], 0);
    EXPECT_EQ(s->queued_bytes(), 0);
    // The source stays registered through the underrun, but its gain is at 0 now, so new samples
    // rise again: 4000 at the middle of the block.
    push(s, constant(1024, {8000}), {0});
    process();
    EXPECT_EQ(outputs[0][0], 0) << "samples return with a rise from 0";
    EXPECT_EQ(outputs[0][512], 4000);
}

TEST_F(audiomixer_test, stop_fades_out_and_the_source_goes_after_its_creators_release) {
    open(2);
    kvn_audiomixer_source* s = source(1);
    push(s, constant(4096, {12000}), {0});
    process();
    // Flagging does not cut the sound. The next process call fades it out over one block and then
    // drops the entry.
    mixer->flag_source(s);
    process();
    EXPECT_EQ(outputs[0][0], 12000);
    EXPECT_EQ(outputs[0][512], 6000);
    EXPECT_EQ(mixer->entry_count(0), 0u);
    EXPECT_EQ(mixer->entry_count(1), 0u) << "a channel that never had the source is unaffected";
    // The source holds a share of the mixer, so the mixer's use count falls by one exactly when
    // the source is deleted. That makes the deletion visible without touching the object.
    const long before = mixer.use_count();
    sources.clear();
    EXPECT_EQ(mixer.use_count(), before) << "the dropped entry still holds the source";
    // process only sets a dropped entry aside. The reference it holds is given up here, outside
    // the mixing call, and being the last one it deletes the source.
    mixer->release_dropped();
    EXPECT_EQ(mixer.use_count(), before - 1) << "the last release deleted the source";
}

TEST_F(audiomixer_test, bad_blocks_and_a_closed_stream_queue_nothing) {
    kvn_audiomixer_source* s = source(1);
    // No channels are open yet, so there is nowhere to queue the samples, but the gain is stored
    // on the source all the same.
    push(s, constant(256, {1}), {0}, 0.25);
    EXPECT_DOUBLE_EQ(s->gain(), 0.25) << "a push without stream keeps the gain";
    open(1);
    // The limit counts bytes and a sample takes two, so half the limit plus one sample is just too
    // much.
    const std::vector<std::int16_t> big(kvn_audiomixer::max_push_bytes / 2 + 1, 5);
    push(s, big, {0});
    mixer->push(*s, 1.0, 0, {0}, 64, big.data(), 1.0);
    EXPECT_EQ(mixer->entry_count(0), 0u);
    const std::vector<std::int16_t> largest(kvn_audiomixer::max_push_bytes / 2, 5);
    push(s, largest, {0});
    EXPECT_EQ(mixer->entry_count(0), 1u) << "a block of exactly the limit is taken";
}

TEST_F(audiomixer_test, meters_measure_each_block_span) {
    open(2);
    kvn_audiomixer_source* s = source(2);
    std::vector<std::int16_t> samples;
    // The samples alternate between 16383 and -16384, a span of 32767, which already reads as
    // about 1. The meter follows the distance between a block's lowest and highest sample, so the
    // constant second channel reads 0.
    for (std::size_t f = 0; f < 2048; ++f) {
        samples.push_back(f % 2 ? 16383 : -16384);
        samples.push_back(0);
    }
    push(s, samples, {0, 1});
    EXPECT_EQ(mixer->channel_meters(), (std::vector<float>{1.0f, 1.0f})) << "an opening sets the meters to 1";
    process();
    process();
    const std::vector<float> meters = mixer->channel_meters();
    EXPECT_NEAR(meters[0], 1.0f, 1e-4);
    EXPECT_EQ(meters[1], 0.0f);
}

TEST_F(audiomixer_test, start_up_is_silent_and_leaves_the_meters) {
    open(1);
    kvn_audiomixer_source* s = source(1);
    // Two blocks of sound for two process calls: the second has samples to play whether or not the
    // silent one uses any up.
    push(s, constant(2048, {9000}), {0});
    restart_startup();
    process();
    for (std::int16_t v : outputs[0]) ASSERT_EQ(v, 0);
    EXPECT_EQ(mixer->channel_meters()[0], 1.0f);
    end_startup();
    process();
    // Sample 1000 is late in the block, so it is well above 0 even if the gain is still rising
    // there.
    EXPECT_GT(outputs[0][1000], 0);
}

TEST_F(audiomixer_test, time_scale_shortens_mono_and_stereo_only) {
    open(2);
    // A long run of a stereo tone: 1.0 keeps its length (after the
    // changer's delay), 0.95 gives about 5 % fewer frames.
    std::vector<std::int16_t> tone;
    for (std::size_t f = 0; f < 4096; ++f) {
        const auto v = static_cast<std::int16_t>(8000 * std::sin(f * 0.05));
        tone.push_back(v);
        tone.push_back(v);
    }
    // A new source for each scale keeps one run's tempo state out of the next. The result is
    // frames queued over frames given; the tolerance of 0.02 allows for up to 8192 of the 409600
    // frames still held back.
    const auto frames_out = [&](double scale) {
        kvn_audiomixer_source* s = source(2, true);
        EXPECT_TRUE(s->has_tempo_changer());
        std::size_t total = 0;
        for (int i = 0; i < 100; ++i)
            total += s->prepare(scale, 2, static_cast<std::int32_t>(tone.size() * 2), tone.data());
        return static_cast<double>(total) / (100.0 * 4096);
    };
    EXPECT_NEAR(frames_out(1.0), 1.0, 0.02);
    // A scale of 0.95 is expected to act as a tempo of 1.05, which leaves 1 / 1.05, about 0.952,
    // of the frames.
    EXPECT_NEAR(frames_out(0.95), 1.0 / 1.05, 0.02);
    EXPECT_FALSE(source(6, true)->has_tempo_changer()) << "six channels are never tempo-changed";
    EXPECT_FALSE(source(2, false)->has_tempo_changer());
    const std::vector<std::int16_t> six(6 * 1000, 7);
    // 12000 bytes are 1000 frames of six samples. All of them come back despite the scale of 0.95.
    EXPECT_EQ(source(6, true)->prepare(0.95, 6, 12000, six.data()), 1000u);
}

TEST_F(audiomixer_test, the_tempo_changer_passes_tempo_1_by_and_switches_in_without_a_step) {
    open(1);
    // A 440 Hz tone at 8000 in 1024-frame blocks, as a decoder pushes it.
    constexpr double amplitude = 8000.0;
    constexpr double radians_per_frame = 2.0 * 3.14159265358979 * 440.0 / 44100.0;
    // The phase runs on through all the blocks. If it restarted with each one, the tone itself
    // would jump at the block edges and fail the step check below.
    std::size_t phase = 0;
    const auto next_block = [&] {
        std::vector<std::int16_t> samples(block * 2);
        for (std::size_t f = 0; f < block; ++f, ++phase) {
            const auto v =
                static_cast<std::int16_t>(amplitude * std::sin(static_cast<double>(phase) * radians_per_frame));
            samples[2 * f] = v;
            samples[2 * f + 1] = v;
        }
        return samples;
    };
    kvn_audiomixer_source* s = source(2, true);
    // At tempo 1 the sound is queued at once, unchanged.
    const std::vector<std::int16_t> first = next_block();
    EXPECT_EQ(s->prepare(1.0, 2, static_cast<std::int32_t>(first.size() * 2), first.data()), block);
    EXPECT_FALSE(s->tempo_changer_in_use());
    // prepare splits the interleaved sound into one plane per channel; plane 1 must hold the
    // second sample of each frame, bit for bit.
    for (std::size_t f = 0; f < block; ++f) ASSERT_EQ(s->plane(1)[f], first[2 * f + 1]);
    // The decoder's backlog: eleven more blocks at tempo 1, then 0.95 while
    // the output plays one block per push.
    for (int i = 0; i < 11; ++i) push(s, next_block(), {0});
    std::vector<std::int16_t> heard;
    for (int i = 0; i < 40; ++i) {
        process();
        heard.insert(heard.end(), outputs[0].begin(), outputs[0].end());
        push(s, next_block(), {0}, 1.0, i < 5 ? 1.0 : 0.95);
    }
    EXPECT_TRUE(s->tempo_changer_in_use());
    // After the first block's rise: no step larger than the tone's own
    // steepest (amplitude x radians per frame, about 501), with a margin for
    // the changer's overlaps, and the tone's level in every block (no
    // underrun fade).
    const double steepest = amplitude * radians_per_frame;
    // The limit is 1.5 x 501, about 752 per sample. The loop starts past the first block, whose
    // gain is still rising.
    for (std::size_t k = block + 1; k < heard.size(); ++k)
        ASSERT_LE(std::abs(heard[k] - heard[k - 1]), 1.5 * steepest) << "a step at sample " << k;
    // A period is about 100 samples, so each block holds some ten of them and must come within 5 %
    // (400) of both peaks. A fade or a gap would show as a lower peak.
    for (std::size_t b = 1; b < heard.size() / block; ++b) {
        const auto [low, high] = std::minmax_element(heard.begin() + static_cast<std::ptrdiff_t>(b * block),
                                                     heard.begin() + static_cast<std::ptrdiff_t>((b + 1) * block));
        EXPECT_NEAR(*high, amplitude, 0.05 * amplitude) << "block " << b;
        EXPECT_NEAR(*low, -amplitude, 0.05 * amplitude) << "block " << b;
    }
}

TEST_F(audiomixer_test, a_reopen_drops_entries_and_sources_register_again) {
    open(2, 0.1);
    kvn_audiomixer_source* s = source(1);
    std::atomic<bool> done{false};
    std::thread pusher([&] {
        const std::vector<std::int16_t> samples = constant(512, {3000});
        while (!done.load()) {
            push(s, samples, {0, 0});
            std::this_thread::yield();
        }
    });
    for (int i = 0; i < 200; ++i) {
        // Reopening and mixing stay on this thread, so the output buffers are not replaced under a
        // running process call. The pusher touches only the mixer and the source.
        if (i % 20 == 0) open(2, 0.1);
        process();
    }
    done.store(true);
    pusher.join();
    open(2, 0.1);
    EXPECT_EQ(mixer->entry_count(0), 0u);
    push(s, constant(512, {3000}), {0, 0});
    EXPECT_EQ(mixer->entry_count(0), 1u);
    process();
    // The preload is 8192 bytes, the push adds 512 samples or 1024 bytes, and one mixed block
    // takes 1024 samples or 2048 bytes.
    EXPECT_EQ(s->queued_bytes(), 8192 + 1024 - 2048) << "a fresh preload precedes the new samples";
}

// Pushing, flagging and mixing at once (the sanitizer job runs it under
// ThreadSanitizer).
TEST_F(audiomixer_test, push_flag_and_callback_threads_share_the_channels) {
    // The samples mixed here are not compared, since they depend on how the threads interleave.
    // What is checked is that process keeps returning 0 and that the stream closes at the end.
    open(2);
    kvn_audiomixer_source* s = source(2);
    std::atomic<bool> done{false};
    std::thread pusher([&] {
        const std::vector<std::int16_t> samples = constant(256, {1000, -1000});
        while (!done.load()) push(s, samples, {0, 1});
    });
    std::thread flagger([&] {
        while (!done.load()) {
            mixer->flag_source(s);
            mixer->reset_source(s);
            mixer->release_dropped();
            std::this_thread::yield();
        }
    });
    std::thread callback([&] {
        for (int i = 0; i < 2000; ++i) process();
    });
    // The callback thread has a fixed number of rounds, so it is joined first. Setting done
    // earlier would let it mix without the other two; the others loop until done is set.
    callback.join();
    done.store(true);
    pusher.join();
    flagger.join();
    // The stream is closed only after all three threads have ended, and this leaves no channels.
    mixer->rebuild_mix_channels(false, 0, 0, 44100, 0, 0.5);
    EXPECT_EQ(mixer->channel_count(), 0u);
}

}  // namespace
