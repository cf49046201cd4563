// A clip that seeks its movie keeps the position it was given: the movie
// lands on the frame asked, not on a key frame, and the clip is never moved
// to where the decoder landed. Clips that go let their decoders' threads
// end with them.
#include "kvn_moviemedia_fixture.h"

using namespace kvn_moviemedia_test;
using kvn_ffmpeg_test::media;

TEST_F(movie_media_test, ClipSeekKeepsThePositionItWasGiven) {
    // 50 frames, key frames every 12 frames.
    kvn_ffmpegmedia* movie = open(media("movie.mp4"));
    ASSERT_NE(movie, nullptr);
    ASSERT_EQ(movie->get_frame_count(), 50u);
    kvn_clip* clip = clip_on(movie);
    ASSERT_TRUE(wait_until([&] {
        unsigned texture = 0;
        movie->loadFrameIntoTexture(texture, ref(clip), 0);
        return movie->is_frame_ready(ref(clip));
    }));
    for (const double position : {0.46, 0.3, 0.9, 0.1}) {
        SCOPED_TRACE(position);
        clip->seek(position);
        EXPECT_DOUBLE_EQ(clip->get_position(), position) << "the seek moved the clip";
    }
    // A new key in moves the clip there (as the control's change does).
    clip->set_key_in(0.26);
    clip->on_control_changed(kvn_clip::key_in_index);
    EXPECT_DOUBLE_EQ(clip->get_position(), static_cast<double>(0.26f)) << "the clip starts before its key in";
}

TEST_F(movie_media_test, ClipsThatGoEndTheirDecoderThreads) {
    kvn_ffmpegmedia* movie = open(media("movie.mp4"));
    ASSERT_NE(movie, nullptr);
    for (int i = 0; i < 6; ++i) {
        kvn_clip* clip = clip_on(movie);
        double speed = 1.0;
        movie->set_speed(ref(clip), speed);
    }
    for (int frame = 0; frame < 20; ++frame) {
        for (kvn_clip* clip : clips) {
            unsigned texture = static_cast<unsigned>(frame);
            movie->loadFrameIntoTexture(texture, ref(clip), 0);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    clips.front()->seek(0.7);
    // Each clip that leaves the media takes its decoder, threads and all,
    // with it at once.
    for (std::size_t left = clips.size(); left-- > 0;) {
        clips[left]->set_media(nullptr, false);
        EXPECT_EQ(t_decoder::live_count(), decoders_at_start + static_cast<int>(left)) << "a decoder outlived its clip";
    }
}
