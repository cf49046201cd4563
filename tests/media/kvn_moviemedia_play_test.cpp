// A movie opened through the global media cache and played by a clip: the
// textures follow the clip's position; and a skin picture opened through
// the cache as an internal picture.
#include <chrono>
#include <cstdlib>
#include <thread>

#include "kvn_moviemedia_fixture.h"
#include "widgets/skin/kvn_skin_load_texture.h"

using namespace kvn_moviemedia_test;
using kvn_ffmpeg_test::media;

namespace {

// The clip jumped to a position (it seeks its media); the media's texture
// for it after the decoder has had time to follow, read back.
kvn_test::picture picture_at(kvn_cached_media& movie, kvn_clip& clip, double position) {
    clip.seek(position);
    const kvn_wptr<kvn_clip> ref(&clip);
    const auto frame = static_cast<std::int32_t>(position * movie.get_frame_count());
    unsigned texture = 0;
    for (int poll = 0; poll < 50; ++poll) {
        texture = static_cast<unsigned>(frame);
        movie.loadFrameIntoTexture(texture, ref, 0);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return kvn_test::read_texture(texture);
}

// Mean absolute difference of two pictures of one size.
double picture_distance(const kvn_test::picture& a, const kvn_test::picture& b) {
    double sum = 0.0;
    for (std::size_t i = 0; i < a.bytes.size(); ++i) sum += std::abs(int{a.bytes[i]} - int{b.bytes[i]});
    return a.bytes.empty() ? 0.0 : sum / static_cast<double>(a.bytes.size());
}

}  // namespace

TEST_F(movie_media_test, ClipPlaysAMovieOpenedThroughTheCache) {
    kvn_cached_media* movie = cache->open_media(wxString::FromUTF8(media("movie.mp4")), false, false);
    ASSERT_NE(movie, nullptr);
    EXPECT_EQ(movie->get_media_kind(), kvn_media_kind::movie);
    kvn_clip* clip = clip_on(movie);
    double speed = 1.0;
    movie->set_speed(ref(clip), speed);

    EXPECT_TRUE(wait_until([&] {
        unsigned texture = 0;
        movie->loadFrameIntoTexture(texture, ref(clip), 0);
        return movie->is_frame_ready(ref(clip));
    }));
    const kvn_test::picture early = picture_at(*movie, *clip, 0.1);
    const kvn_test::picture later = picture_at(*movie, *clip, 0.8);
    ASSERT_GT(early.width, 0);
    ASSERT_EQ(early.width, later.width);
    const double moved = picture_distance(early, later);
    EXPECT_GT(moved, 1.0);
    // Back at the earlier position a picture close to the earlier one
    // returns (a neighbouring frame at most).
    const kvn_test::picture again = picture_at(*movie, *clip, 0.1);
    ASSERT_EQ(again.bytes.size(), early.bytes.size());
    EXPECT_LT(picture_distance(again, early), moved / 4);
}

TEST_F(movie_media_test, SkinPictureOpensAsAnInternalPicture) {
    const kvn_skin_texture record = kvn_skin_load_texture("media", "audio", "800px-Volume_up_font_awesome");
    ASSERT_NE(record.texture, 0);
    ASSERT_NE(record.media, nullptr);
    const auto* media = dynamic_cast<kvn_cached_media*>(record.media);
    ASSERT_NE(media, nullptr);
    EXPECT_EQ(media->get_media_kind(), kvn_media_kind::picture);
    EXPECT_TRUE(media->is_internal());
    EXPECT_EQ(record.width, 800.0);
    EXPECT_EQ(record.height, 600.0);
    const kvn_test::picture pixels = kvn_test::read_texture(static_cast<GLuint>(record.texture));
    EXPECT_EQ(pixels.at(300, 300), (kvn_test::rgba{255, 255, 255, 255}));  // the cone
    EXPECT_EQ(pixels.at(790, 590)[3], 0);
    // Kept: asked again, the same texture.
    EXPECT_EQ(kvn_skin_load_texture("media", "audio", "800px-Volume_up_font_awesome").texture, record.texture);

    // A missing picture is reported and answers nothing.
    EXPECT_EQ(kvn_skin_load_texture("media", "audio", "no such picture").texture, 0);
    EXPECT_TRUE(logged_text("ME009: File does not exist"));

    // The kept picture was a media of its cache: a new cache opens it anew.
    drop_cache();
    make_cache();
    const kvn_skin_texture again = kvn_skin_load_texture("media", "audio", "800px-Volume_up_font_awesome");
    ASSERT_NE(again.texture, 0);
    EXPECT_EQ(kvn_test::read_texture(static_cast<GLuint>(again.texture)).at(300, 300),
              (kvn_test::rgba{255, 255, 255, 255}));
}
