// Stopping a movie decoder in every state: both threads end promptly and
// nothing is left (decoder, unpacker, core, ring texture); a stopped
// decoder the media still holds answers without textures.
#include "media/kvn_movie_fixture.h"

namespace {

using namespace kvn_movie_test;

struct stop_case {
    const char* name;
    const char* movie;
    bool followed;  // a clip follows the decoder
    // Goes to set_speed before playing starts; 0.0 makes the clip stand still.
    double speed;
    // In milliseconds. set_time turns it into a frame position at 25 frames a second: 1990.0 gives
    // 49.75, which play_until rounds to frame 50, one past the last index of a 50-frame movie.
    double time_ms;  // where the clip stands
};

class MovieDecoderStop : public decoder_test, public ::testing::WithParamInterface<stop_case> {};

TEST_P(MovieDecoderStop, BothThreadsEndPromptlyAndNothingIsLeft) {
    const stop_case& c = GetParam();
    // Held here and not in the fixture's list, so TearDown does not stop it and the reset below
    // drops the test's reference.
    std::shared_ptr<t_decoder> decoder =
        t_decoder::create(std::make_unique<kvn_ffmpeg_decoder_core>(movie(c.movie)), true, output);
    ASSERT_TRUE(decoder);
    clip.set_time(c.time_ms);
    decoder->set_speed(c.speed);
    if (c.followed) decoder->set_sync_master(&clip);
    play_for(*decoder, clip, 600ms);

    decoder->stop();
    // The checks after this pause run while the test still holds the decoder, so the one live
    // decoder they expect is this one.
    std::this_thread::sleep_for(100ms);
    EXPECT_EQ(decoder->get_texture(0, 0), 0u) << "the ring texture outlived stop";
    EXPECT_FALSE(decoder->has_frame());
    EXPECT_EQ(kvn_streamtexture::live_count(), 0);
    EXPECT_EQ(t_decoder::live_count(), 1) << "the decoder went while the media holds it";
    decoder.reset();
    // Polls all four live counts for up to a second, a tighter limit than the three seconds
    // TearDown allows.
    EXPECT_TRUE(nothing_left_within(1s)) << left_over();
}

INSTANTIATE_TEST_SUITE_P(States, MovieDecoderStop,
                         ::testing::Values(stop_case{"Playing", "sound.mp4", true, 1.0, 400.0},
                                           stop_case{"StandingStill", "planar.mp4", true, 0.0, 400.0},
                                           stop_case{"WaitingForAClip", "planar.mp4", false, 1.0, 0.0},
                                           stop_case{"AtTheEndOfTheFile", "sound.mp4", true, 1.0, 1990.0},
                                           stop_case{"AfterReadFailures", "truncated.mp4", true, 1.0, 1800.0},
                                           stop_case{"SoundOnly", "sound.wav", true, 1.0, 400.0}),
                         [](const ::testing::TestParamInfo<stop_case>& info) { return info.param.name; });

TEST(MovieDecoderCreate, UnreadableFileGivesNoDecoderAndLeavesNothing) {
    EXPECT_FALSE(t_decoder::create(std::make_unique<kvn_ffmpeg_decoder_core>(movie("missing.mp4")), true,
                                   kvn_make_null_audio_output()));
    EXPECT_FALSE(t_decoder::create(nullptr, true, kvn_make_null_audio_output()));
    // Read without waiting: a failed create must have released everything, the core it was given
    // included, by the time it returns.
    EXPECT_EQ(t_decoder::live_count(), 0);
    EXPECT_EQ(t_decoder::live_unpacker_count(), 0);
    EXPECT_EQ(kvn_ffmpeg_decoder_core::live_count(), 0);
}

}  // namespace
