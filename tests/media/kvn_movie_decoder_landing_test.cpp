// A seek lands on the frame asked, not on the key frame before or after
// it: the decoder decodes on from the key frame and drops the pictures
// before the target, so the clip's frame shows ffmpeg's own decode of it.
#include <set>

#include "media/kvn_movie_fixture.h"
#include "support/kvn_test_pixels.h"

namespace {

using namespace kvn_movie_test;

constexpr std::size_t landing_luma_bytes = static_cast<std::size_t>(movie_width) * movie_height;
constexpr std::size_t landing_frame_bytes = landing_luma_bytes * 3 / 2;  // one frame of ffmpeg's 4:2:0 decode
constexpr int landing_ring_distance = 60;                                // keeps every frame of the movie

// How far the luma plane of the texture of that key is from the frame of
// ffmpeg's decode; a key the ring does not hold gives the texture last
// delivered, which shows another frame.
int landing_distance(t_decoder& decoder, const std::vector<unsigned char>& reference, int frame) {
    const std::vector<unsigned char> pixels =
        kvn_test::read_texture(decoder.get_texture(frame, landing_ring_distance), movie_width,
                               kvn_streamtexture::planar_rows(movie_height), GL_BGRA);
    const unsigned char* expected = reference.data() + static_cast<std::size_t>(frame) * landing_frame_bytes;
    int largest = 0;
    for (std::size_t i = 0; i < landing_luma_bytes; ++i)
        largest = std::max(largest, std::abs(int{pixels[i]} - int{expected[i]}));
    return largest;
}

using MovieDecoderLanding = decoder_test;

TEST_F(MovieDecoderLanding, SeekLandsOnTheFrameAskedBetweenKeyFrames) {
    // Key frames every 12 frames (0, 12, 24, 36, 48).
    const std::vector<unsigned char> reference = read_bytes(movie("planar.yuv"));
    t_decoder& decoder = start("planar.mp4", true);
    decoder.set_sync_master(&clip);
    play_until(decoder, clip, [&] { return decoder.has_frame(); });
    for (const int target : {30, 6, 44, 20}) {
        SCOPED_TRACE(target);
        clip.set_time(target * 40.0);
        const auto asked = std::chrono::steady_clock::now();
        EXPECT_EQ(decoder.seek(target * 40), kvn_ffmpeg_code::ok);
        EXPECT_LT(std::chrono::steady_clock::now() - asked, 100ms) << "the caller waited for the seek";
        EXPECT_TRUE(play_until(
            decoder, clip, [&] { return landing_distance(decoder, reference, target) <= 2; }, 3s,
            landing_ring_distance))
            << "the texture of the frame asked never showed that frame";
    }
}

}  // namespace
