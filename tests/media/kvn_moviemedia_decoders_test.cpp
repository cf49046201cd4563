// The decoders of a movie media: the verified core is the first clip's
// decoder, the pool refills on request, a clip never has two decoders, a
// clip that leaves empties the pool, a failing refill is reported, and
// every decoder ends with the media.
#include <filesystem>

#include "kvn_moviemedia_fixture.h"

using namespace kvn_moviemedia_test;
using kvn_ffmpeg_test::media;

TEST_F(movie_media_test, DecoderPoolThroughTheLifeOfTheMedia) {
    kvn_ffmpegmedia* movie = open(media("movie.mp4"));
    ASSERT_NE(movie, nullptr);
    EXPECT_TRUE(movie->supports_preloaded_decoders());
    // The core that verified the file waits in the pool.
    EXPECT_EQ(movie->get_preloaded_decoder_count(), 1);
    EXPECT_EQ(t_decoder::live_count(), decoders_at_start + 1);

    // The first clip takes it: no new decoder.
    kvn_clip* first = clip_on(movie);
    EXPECT_EQ(movie->get_preloaded_decoder_count(), 0);
    EXPECT_EQ(t_decoder::live_count(), decoders_at_start + 1);
    // A second activation keeps the clip's decoder.
    movie->set_user_active(true, ref(first));
    movie->register_user(ref(first));
    EXPECT_EQ(t_decoder::live_count(), decoders_at_start + 1);

    (*config)->set_int("/media/ffmpeg/", "preloaded_decoders", 2);
    movie->create_preloaded_decoders();
    EXPECT_EQ(movie->get_preloaded_decoder_count(), 2);
    EXPECT_EQ(t_decoder::live_count(), decoders_at_start + 3);

    kvn_clip* second = clip_on(movie);
    EXPECT_EQ(movie->get_preloaded_decoder_count(), 1);
    EXPECT_EQ(t_decoder::live_count(), decoders_at_start + 3);

    // One clip leaves: its decoder and the pool go, the other clip keeps its
    // decoder until prepared ones are asked for again.
    first->set_media(nullptr, false);
    EXPECT_EQ(movie->get_preloaded_decoder_count(), 0);
    EXPECT_TRUE(decoders_back_to(1));
    (*config)->set_int("/media/ffmpeg/", "preloaded_decoders", 1);
    movie->create_preloaded_decoders();
    EXPECT_EQ(movie->get_preloaded_decoder_count(), 1);
    EXPECT_EQ(t_decoder::live_count(), decoders_at_start + 2);

    // Unregistering drops the decoder the same way.
    movie->unregister_user(ref(second));
    EXPECT_EQ(movie->get_preloaded_decoder_count(), 0);
    EXPECT_TRUE(decoders_back_to(0));
    EXPECT_FALSE(movie->is_frame_ready(ref(second)));

    // A clip without decoder gets the black texture and one on the way.
    unsigned frame = 0;
    movie->loadFrameIntoTexture(frame, ref(second), 0);
    EXPECT_EQ(frame, blacktex());
    EXPECT_EQ(t_decoder::live_count(), decoders_at_start + 1);

    // Every decoder ends with the media.
    (*config)->set_int("/media/ffmpeg/", "preloaded_decoders", 2);
    movie->create_preloaded_decoders();
    EXPECT_EQ(t_decoder::live_count(), decoders_at_start + 3);
    drop_clips();
    drop_cache();
    EXPECT_TRUE(decoders_back_to(0));
}

TEST_F(movie_media_test, FailingRefillIsReportedAndKeepsWhatWasMade) {
    const std::filesystem::path copy = home->root() / "vanishing.mp4";
    std::filesystem::copy_file(media("movie.mp4"), copy);
    kvn_ffmpegmedia* movie = open(copy.string());
    ASSERT_NE(movie, nullptr);
    kvn_clip* clip = clip_on(movie);
    EXPECT_EQ(movie->get_preloaded_decoder_count(), 0);

    // No new core can open the file any more.
    std::filesystem::remove(copy);
    (*config)->set_int("/media/ffmpeg/", "preloaded_decoders", 3);
    movie->create_preloaded_decoders();
    EXPECT_EQ(movie->get_preloaded_decoder_count(), 0);
    EXPECT_TRUE(
        logged_text("P003: Performance error: memory pressure while creating preloaded decoders, please use "
                    "less preloaded decoders"));
    // The clip keeps the decoder it has.
    EXPECT_EQ(t_decoder::live_count(), decoders_at_start + 1);
    clip->set_media(nullptr, false);
    EXPECT_TRUE(decoders_back_to(0));
}
