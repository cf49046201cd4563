// Sound of a movie decoder, as a counting audio output sees it: pushed only
// at speed 1, kept ahead of the clip by the output latency plus three
// frames at the output rate per channel, dropped after a large jump,
// measured again after a seek, and mapped as the clip asks.
#include "media/ffmpeg/kvn_ffmpeg_audio_output_rate.h"
#include "media/kvn_movie_fixture.h"

namespace {

using namespace kvn_movie_test;

constexpr double sound_rate = 44100.0;  // the output rate the core resamples to
constexpr int sound_channels = 2;
constexpr std::int64_t chunk_samples = 1536 / 2;  // the largest chunk, in interleaved samples

// Where the pushed sound must reach for a clip at time_s: output latency
// 0.05 s plus three frames of a file without video (1/30 s each).
constexpr double sound_lead_s = 0.05 + 3.0 / 30.0;
std::int64_t sound_target(double time_s) {
    return static_cast<std::int64_t>(sound_channels * sound_rate * (sound_lead_s + time_s));
}

class MovieDecoderSound : public decoder_test {
protected:
    void SetUp() override {
        decoder_test::SetUp();
        kvn_set_audio_output_rate(static_cast<int>(sound_rate));
    }

    // Plays the clip standing at time_s until the pushed sound reaches its
    // target and a little longer; the samples pushed meanwhile.
    std::int64_t play_to(t_decoder& decoder, fake_clip& clip, double time_s) {
        clip.set_time(time_s * 1000.0);
        const std::int64_t before = source().pushed_samples();
        play_until(
            decoder, clip, [&] { return source().pushed_samples() - before > 0 && clip.asked.load() > 0; }, 1s);
        play_for(decoder, clip, 300ms);
        return source().pushed_samples() - before;
    }
};

TEST_F(MovieDecoderSound, PushesChunksAheadOfTheClipAtTheOutputRatePerChannel) {
    t_decoder& decoder = start("sound.wav", false);
    decoder.set_sync_master(&clip);
    const std::int64_t pushed = play_to(decoder, clip, 0.3);
    EXPECT_GE(pushed, sound_target(0.3));
    EXPECT_LT(pushed, sound_target(0.3) + chunk_samples) << "more than one chunk beyond the lead";
    EXPECT_TRUE(decoder.has_frame()) << "a file without video shows its 1 x 1 placeholder";

    const std::vector<push_record> records = source().take_records();
    ASSERT_FALSE(records.empty());
    for (const push_record& record : records) {
        EXPECT_EQ(record.channels, sound_channels);
        EXPECT_GT(record.bytes, 0);
        EXPECT_LE(record.bytes, 1536);
        EXPECT_EQ(record.tempo, 1.0);
        EXPECT_EQ(record.level, 0.5);
        EXPECT_TRUE(record.mapping.empty());
    }

    // A mapping flags the source and goes with every later push; a backlog
    // in the output asks for faster playing.
    decoder.set_audio_mapping({1, -1});
    EXPECT_EQ(output->flags.load(), 1);
    source().queued.store(30000);
    clip.level.store(0.25);
    play_to(decoder, clip, 0.6);
    const std::vector<push_record> later = source().take_records();
    ASSERT_FALSE(later.empty());
    for (const push_record& record : later) {
        EXPECT_EQ(record.mapping, (std::vector<int>{1, -1}));
        EXPECT_EQ(record.tempo, 0.95);
        EXPECT_EQ(record.level, 0.25);
    }

    stop(decoder);
    EXPECT_EQ(output->flags.load(), 2) << "a stopping decoder flags its source";
}

// The backlog rule at its boundary: more queued bytes than half the output
// rate (22050 at 44.1 kHz) play faster; exactly that many do not.
TEST_F(MovieDecoderSound, FasterOnlyPastHalfTheOutputRateInQueuedBytes) {
    t_decoder& decoder = start("sound.wav", false);
    decoder.set_sync_master(&clip);
    struct backlog_case {
        std::int64_t queued;
        double tempo;
    };
    double time_s = 0.3;
    for (const backlog_case c : {backlog_case{22050, 1.0}, backlog_case{22051, 0.95}, backlog_case{0, 1.0}}) {
        SCOPED_TRACE(c.queued);
        source().queued.store(c.queued);
        source().take_records();
        play_to(decoder, clip, time_s);
        time_s += 0.3;
        const std::vector<push_record> records = source().take_records();
        ASSERT_FALSE(records.empty());
        for (const push_record& record : records) EXPECT_EQ(record.tempo, c.tempo);
    }
    stop(decoder);
}

struct speed_case {
    const char* name;
    double speed;
    bool sound;
};

class MovieDecoderSoundSpeed : public MovieDecoderSound, public ::testing::WithParamInterface<speed_case> {};

TEST_P(MovieDecoderSoundSpeed, SoundIsPushedOnlyAtSpeedOne) {
    t_decoder& decoder = start("sound.wav", false);
    decoder.set_speed(GetParam().speed);
    decoder.set_sync_master(&clip);
    EXPECT_EQ(play_to(decoder, clip, 0.2) > 0, GetParam().sound);
}

INSTANTIATE_TEST_SUITE_P(Speeds, MovieDecoderSoundSpeed,
                         ::testing::Values(speed_case{"One", 1.0, true}, speed_case{"RoundedToOne", 0.99996, true},
                                           speed_case{"Slower", 0.9999, false}, speed_case{"Still", 0.0, false},
                                           speed_case{"Backwards", -1.0, false}),
                         [](const ::testing::TestParamInfo<speed_case>& info) { return info.param.name; });

TEST_F(MovieDecoderSound, LargeJumpDropsTheSoundInBetween) {
    t_decoder& decoder = start("sound.wav", false);
    decoder.set_sync_master(&clip);
    play_to(decoder, clip, 0.3);
    // 1.6 s on: more than ten times the lead (per channel) ahead.
    const std::int64_t after_jump = play_to(decoder, clip, 1.9);
    const auto jump_limit = static_cast<std::int64_t>(sound_lead_s * 10.0 * sound_rate);
    EXPECT_LE(after_jump, jump_limit + chunk_samples) << "the sound of the jump was played";
    // Caught up: the next 0.1 s of the clip is played in full.
    const std::int64_t next = play_to(decoder, clip, 2.0);
    EXPECT_NEAR(static_cast<double>(next), sound_target(2.0) - sound_target(1.9), 2.0 * chunk_samples);
}

TEST_F(MovieDecoderSound, SeekResetsTheSourceAndMeasuresTheSoundFromTheNewPlace) {
    t_decoder& decoder = start("sound.wav", false);
    decoder.set_sync_master(&clip);
    play_to(decoder, clip, 0.3);
    ASSERT_EQ(output->resets.load(), 0);
    EXPECT_EQ(decoder.seek(1500), kvn_ffmpeg_code::ok);
    EXPECT_TRUE(play_until(decoder, clip, [&] { return output->resets.load() == 1; }))
        << "the seek did not reset the source";
    // The sound from 1.5 s on: only the lead is pushed, nothing skipped.
    const std::int64_t pushed = play_to(decoder, clip, 1.5);
    EXPECT_NEAR(static_cast<double>(pushed), sound_target(1.5) - sound_channels * sound_rate * 1.5,
                2.0 * chunk_samples);
}

}  // namespace
