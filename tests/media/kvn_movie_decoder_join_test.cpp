// A movie decoder owns its threads: once the last holder lets go of a
// decoder, the decoder, its unpacker and its core are gone and both threads
// have ended (joined), without any wait for them, whatever the decoders
// were doing (a detached thread kept its decoder alive for a while).
#include "media/kvn_movie_fixture.h"

namespace {

using namespace kvn_movie_test;

using MovieDecoderJoin = decoder_test;

TEST_F(MovieDecoderJoin, DestroyingRunningDecodersLeavesNoThreadBehind) {
    // Many decoders in different states: following the clip, seeking,
    // standing still, sound and no clip at all.
    const char* const movies[] = {"planar.mp4", "packed.mov", "sound.mp4", "sound.wav", "truncated.mp4"};
    for (int round = 0; round < 2; ++round) {
        for (const char* name : movies) {
            t_decoder& decoder = start(name, true);
            if (round == 0) decoder.set_sync_master(&clip);
            if (round == 1) decoder.set_speed(0.0);
        }
    }
    clip.set_time(400.0);
    const auto begin = std::chrono::steady_clock::now();
    while (std::chrono::steady_clock::now() - begin < 300ms) {
        for (auto& decoder : decoders) decoder->get_texture(static_cast<int>(clip.frame_position.load()), 0);
        std::this_thread::sleep_for(5ms);
    }
    for (auto& decoder : decoders) decoder->seek(1200);

    // Let go one at a time: each decoder has gone, with its threads, the
    // moment its last holder drops it.
    while (!decoders.empty()) {
        decoders.back()->stop();
        decoders.pop_back();
        EXPECT_EQ(t_decoder::live_count(), static_cast<int>(decoders.size())) << "a decoder outlived its last holder";
        EXPECT_EQ(t_decoder::live_unpacker_count(), static_cast<int>(decoders.size()));
    }
    EXPECT_EQ(kvn_ffmpeg_decoder_core::live_count(), 0);
}

}  // namespace
