// Pictures of a movie decoder: the textures follow a clip playing at speed
// 1 and show what ffmpeg itself decodes for their frame (planar 4:2:0
// planes and packed BGRA rows); pictures older than the clip's frame are
// dropped and newer ones wait for it; when decoding falls behind the clip,
// the newest picture decoded is shown, so the picture keeps moving.
#include <cstdlib>
#include <set>

#include "media/kvn_movie_fixture.h"
#include "support/kvn_test_pixels.h"

namespace {

using namespace kvn_movie_test;

using bytes = std::vector<unsigned char>;

struct picture_case {
    const char* name;
    const char* movie;
    bool planar;
    const char* reference;  // ffmpeg's raw decode of every frame
};

constexpr std::size_t luma_bytes = static_cast<std::size_t>(movie_width) * movie_height;
constexpr std::size_t chroma_bytes = luma_bytes / 4;

// The largest difference of two byte ranges.
int largest_difference(const unsigned char* a, const unsigned char* b, std::size_t count) {
    int largest = 0;
    for (std::size_t i = 0; i < count; ++i) largest = std::max(largest, std::abs(int(a[i]) - int(b[i])));
    return largest;
}

// How far the texture is from frame `frame` of the reference: planar
// textures hold luma, then the second and the first chroma plane, luma
// taking width x (height rounded down to 16, plus 16) bytes.
int distance_to_frame(const picture_case& movie_case, const bytes& texture, const bytes& reference, int frame) {
    if (movie_case.planar) {
        const unsigned char* y = reference.data() + static_cast<std::size_t>(frame) * (luma_bytes + 2 * chroma_bytes);
        const std::size_t luma_area = static_cast<std::size_t>(movie_width) * (movie_height - movie_height % 16 + 16);
        return std::max({largest_difference(texture.data(), y, luma_bytes),
                         largest_difference(texture.data() + luma_area * 5 / 4, y + luma_bytes, chroma_bytes),
                         largest_difference(texture.data() + luma_area, y + luma_bytes + chroma_bytes, chroma_bytes)});
    }
    const std::size_t frame_bytes = luma_bytes * 4;
    return largest_difference(texture.data(), reference.data() + static_cast<std::size_t>(frame) * frame_bytes,
                              frame_bytes);
}

class MovieDecoderPictures : public decoder_test, public ::testing::WithParamInterface<picture_case> {
protected:
    // The keys the ring holds: a key it does not hold gives again the
    // texture delivered by the call before. Two passes, so that key 0 is
    // not taken for absent when the first call delivered its texture.
    std::set<int> held_keys(t_decoder& decoder) {
        unsigned delivered = decoder.get_texture(100000, ring_distance);
        std::set<int> keys;
        for (int pass = 0; pass < 2; ++pass) {
            for (int key = 0; key < movie_frames + 2; ++key) {
                const unsigned texture = decoder.get_texture(key, ring_distance);
                if (texture != delivered) keys.insert(key);
                delivered = texture;
            }
        }
        return keys;
    }

    bytes texture_of(t_decoder& decoder, int key) {
        const int rows = GetParam().planar ? kvn_streamtexture::planar_rows(movie_height) : movie_height;
        // The bytes as they were written into the mapped buffer (BGRA).
        return kvn_test::read_texture(decoder.get_texture(key, ring_distance), movie_width, rows, GL_BGRA);
    }

    static constexpr int ring_distance = 60;  // keeps every frame of the movie
};

// Tolerance: 2 levels (the same decoder made both; the conversion to BGRA
// may round differently).
constexpr int picture_tolerance = 2;

TEST_P(MovieDecoderPictures, TexturesFollowTheClipAndShowFfmpegsDecodeOfTheirFrame) {
    const picture_case& movie_case = GetParam();
    const bytes reference = read_bytes(movie(movie_case.reference));
    t_decoder& decoder = start(movie_case.movie, movie_case.planar);
    decoder.set_sync_master(&clip);
    const auto begin = std::chrono::steady_clock::now();
    play_until(
        decoder, clip,
        [&] {
            const double ms =
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begin).count();
            clip.set_time(std::min(ms, 1960.0));
            return ms > 2300.0;
        },
        5s, ring_distance);
    EXPECT_TRUE(decoder.has_frame());
    decoder.set_sync_master(nullptr);
    std::this_thread::sleep_for(50ms);

    const std::set<int> keys = held_keys(decoder);
    EXPECT_GE(keys.size(), 20u) << "a clip playing 2 s at 25 frames a second got too few pictures";
    ASSERT_FALSE(keys.empty());
    EXPECT_GE(*keys.rbegin(), movie_frames - 3) << "the pictures stopped before the clip's end";
    for (int key : keys) {
        ASSERT_LT(key, movie_frames);
        EXPECT_LE(distance_to_frame(movie_case, texture_of(decoder, key), reference, key), picture_tolerance)
            << "texture of frame " << key;
    }
}

TEST_P(MovieDecoderPictures, OlderPicturesAreDroppedAndNewerOnesWaitForTheirFrame) {
    t_decoder& decoder = start(GetParam().movie, GetParam().planar);
    decoder.set_sync_master(&clip);
    play_until(decoder, clip, [&] { return decoder.has_frame(); });
    play_for(decoder, clip, 400ms);
    std::set<int> keys = held_keys(decoder);
    ASSERT_FALSE(keys.empty());
    EXPECT_LE(*keys.rbegin(), 1) << "pictures newer than the clip's frame 0 were shown";

    // The queue holds the next four pictures (2 to 5); the clip moves on to
    // frame 4: pictures 2 and 3 are too old, 4 is due.
    clip.set_time(4 * 40.0);
    ASSERT_TRUE(play_until(decoder, clip, [&] { return held_keys(decoder).count(4) || held_keys(decoder).count(5); }))
        << "the picture of the clip's new frame never came";
    decoder.set_sync_master(nullptr);
    std::this_thread::sleep_for(50ms);
    keys = held_keys(decoder);
    for (int key = 2; key < 4; ++key)
        EXPECT_EQ(keys.count(key), 0u) << "picture " << key << " is too old and was shown";
}

// A clip whose clock runs far ahead of the decoding: every time the decoder
// asks where it is, it has moved five frames on, more than the unpacker's
// queue can hold, so every queued picture is always too old.
class clock_running_ahead : public kvn_syncmaster {
public:
    double update_audio_level() override { return 0.0; }
    void get_sync_position(double& time_ms, double& jump_ms, double& frame) override {
        frame = frame_position.fetch_add(5.0) + 5.0;
        time_ms = frame * 40.0;
        jump_ms = -1.0;
    }
    std::atomic<double> frame_position{0.0};
};

TEST_P(MovieDecoderPictures, ShownPictureKeepsAdvancingWhenDecodingFallsBehind) {
    t_decoder& decoder = start(GetParam().movie, GetParam().planar);
    clock_running_ahead ahead;
    decoder.set_sync_master(&ahead);
    const auto end = std::chrono::steady_clock::now() + 1500ms;
    while (std::chrono::steady_clock::now() < end && ahead.frame_position.load() < 2.0 * movie_frames) {
        decoder.get_texture(static_cast<int>(ahead.frame_position.load()), ring_distance);
        std::this_thread::sleep_for(15ms);
    }
    decoder.set_sync_master(nullptr);
    std::this_thread::sleep_for(50ms);
    const std::set<int> keys = held_keys(decoder);
    ASSERT_FALSE(keys.empty());
    EXPECT_GE(keys.size(), 6u) << "the picture stood still while the clip ran on";
    EXPECT_GE(*keys.rbegin(), movie_frames / 2) << "the picture stood still while the clip ran on";
}

INSTANTIATE_TEST_SUITE_P(Movies, MovieDecoderPictures,
                         ::testing::Values(picture_case{"Planar", "planar.mp4", true, "planar.yuv"},
                                           picture_case{"Packed", "packed.mov", false, "packed.bgra"}),
                         [](const ::testing::TestParamInfo<picture_case>& info) { return info.param.name; });

}  // namespace
