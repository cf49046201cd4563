// Seeking a movie decoder: the caller never waits; which seeks the
// unpacker carries out (the sound source is reset) and which it leaves
// out, and a pending clip seek while the clip stands still.
#include "media/kvn_movie_fixture.h"

namespace {

using namespace kvn_movie_test;

struct seek_case {
    const char* name;
    std::int64_t first_ms;  // a seek made before, -1 for none
    bool settle_at_end;     // the unpacker reaches the end of the file first
    std::int64_t target_ms;
    kvn_ffmpeg_result answer;
    bool carried;
};

class MovieDecoderSeek : public decoder_test, public ::testing::WithParamInterface<seek_case> {};

TEST_P(MovieDecoderSeek, CarriesOutOnlyTheSeeksThatMoveThePicture) {
    const seek_case& c = GetParam();
    t_decoder& decoder = start("sound.mp4", true);
    // No clip: the decoder thread waits and the unpacker fills its queue.
    std::this_thread::sleep_for(150ms);
    if (c.first_ms >= 0) {
        ASSERT_EQ(decoder.seek(c.first_ms), kvn_ffmpeg_code::ok);
        ASSERT_TRUE(play_until(decoder, clip, [&] { return output->resets.load() == 1; }));
        std::this_thread::sleep_for(c.settle_at_end ? 600ms : 150ms);
    }
    const int resets = output->resets.load();
    EXPECT_EQ(decoder.seek(c.target_ms), c.answer);
    if (c.carried) {
        EXPECT_TRUE(play_until(decoder, clip, [&] { return output->resets.load() > resets; }))
            << "the seek was left out";
    } else {
        play_for(decoder, clip, 300ms);
        EXPECT_EQ(output->resets.load(), resets) << "the seek was carried out";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, MovieDecoderSeek,
    ::testing::Values(seek_case{"RewindWithinTheFirstFiveFramesOnlyResetsTheSound", -1, false, 0, 0, false},
                      seek_case{"MoveOfLessThanFiveFramesIsLeftOut", 960, false, 1100, 0, false},
                      seek_case{"MoveOfMoreThanFiveFramesIsCarriedOut", 960, false, 1440, 0, true},
                      seek_case{"RewindFromLaterIsCarriedOut", 960, false, 0, 0, true},
                      seek_case{"AfterTheEndEverySeekIsCarriedOut", 1880, true, 1960, 0, true},
                      seek_case{"NegativeTargetIsRefused", -1, false, -5, kvn_ffmpeg_code::incorrect_arguments, false}),
    [](const ::testing::TestParamInfo<seek_case>& info) { return info.param.name; });

using MovieDecoderClipSeek = decoder_test;

TEST_F(MovieDecoderClipSeek, PendingSeekOfAClipStandingStillWaitsForItToPlay) {
    t_decoder& decoder = start("sound.mp4", true);
    clip.jump.store(1000.0);
    decoder.set_speed(0.0);
    decoder.set_sync_master(&clip);
    play_until(decoder, clip, [&] { return clip.asked.load() > 10; });
    play_for(decoder, clip, 200ms);
    EXPECT_EQ(output->resets.load(), 0) << "a clip at speed 0 had its pending seek carried out";

    decoder.set_speed(1.0);
    EXPECT_TRUE(play_until(decoder, clip, [&] { return output->resets.load() > 0; }))
        << "the pending seek was not carried out once the clip plays";
}

}  // namespace
