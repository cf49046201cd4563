// The movie's conversion passes on a frame of an ffmpeg-made movie, laid
// out as the movie decoder hands frames to its ring stream texture
// (packed BGRA, or planar 4:2:0 in 4-byte texels), against the ffmpeg
// command's own RGBA decode of that frame. Heights on and off a multiple
// of 16 move the chroma planes behind the luma plane's room.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "kvn_sysfx_fixture.h"
#include "media/ffmpeg/kvn_ffmpeg_decoder_core.h"
#include "media/kvn_ffmpeg_fixtures.h"
#include "media/textures/kvn_ringstreamtexture.h"

extern "C" {
#include <libavutil/frame.h>
}

namespace {

using namespace kvn_sysfx_test;

// An H.264 4:2:0 movie of the test picture, 3 frames, made for the test.
std::string make_test_movie(const std::filesystem::path& folder, int width, int height) {
    const std::string path =
        (folder / ("picture_" + std::to_string(width) + "x" + std::to_string(height) + ".mp4")).string();
    kvn_ffmpeg_test::run_program(
        {"ffmpeg", "-nostdin", "-hide_banner", "-loglevel", "error", "-y", "-f", "lavfi", "-i",
         "testsrc=size=" + std::to_string(width) + "x" + std::to_string(height) + ":rate=25:duration=0.12", "-c:v",
         "libx264", "-pix_fmt", "yuv420p", path});
    return path;
}

// A scratch folder of its own (HOME stays: the GL program cache lives there).
struct sysfx_scratch_folder {
    std::filesystem::path root = std::filesystem::temp_directory_path() / ("kvn_sysfx_" + std::to_string(::getpid()));
    sysfx_scratch_folder() { std::filesystem::create_directories(root); }
    ~sysfx_scratch_folder() {
        std::error_code ignored;
        std::filesystem::remove_all(root, ignored);
    }
};

// The first frame in both of the decoder's layouts.
struct movie_frame_layouts {
    bytes packed;
    bytes planar;
};

movie_frame_layouts first_movie_frame(const std::string& movie, int width, int height) {
    kvn_ffmpeg_decoder_core core(movie);
    movie_frame_layouts layouts;
    if (core.open() != kvn_ffmpeg_code::ok || core.decode_next_video() != kvn_ffmpeg_code::ok) return layouts;
    AVFrame* frame = nullptr;
    core.take_decoded_frame(&frame);
    if (!frame) return layouts;
    layouts.packed.resize(static_cast<std::size_t>(width) * height * 4);
    core.copy_frame_bgra(frame, layouts.packed.data());
    layouts.planar.resize(static_cast<std::size_t>(width) * 4 * kvn_streamtexture::planar_rows(height));
    // Luma, then the second chroma plane, then the first.
    const std::size_t luma_room = static_cast<std::size_t>(width) * (height - height % 16 + 16);
    std::uint8_t* buffer = layouts.planar.data();
    copy_yuv420_planes(frame, width, height, buffer, buffer + luma_room * 5 / 4, buffer + luma_room);
    av_frame_free(&frame);
    return layouts;
}

// The ffmpeg command's RGBA pixels of the movie's first frame, bottom row
// first as the program keeps every texture (the frames arrive top row
// first: the pass turns them).
bytes ffmpeg_rgba_of_first_frame(const std::string& movie) {
    const std::string out =
        kvn_ffmpeg_test::run_program({"ffmpeg", "-nostdin", "-loglevel", "error", "-i", movie, "-frames:v", "1", "-vf",
                                      "vflip", "-f", "rawvideo", "-pix_fmt", "rgba", "pipe:1"},
                                     true);
    return bytes(out.begin(), out.end());
}

struct movie_pass_case {
    const char* effect;
    bool planar;
    int width;
    int height;
    int tolerance;  // levels per channel
};

class MovieConversionPass : public sysfx_test, public ::testing::WithParamInterface<movie_pass_case> {};

TEST_P(MovieConversionPass, MatchesTheFfmpegDecodeOfTheFrame) {
    const movie_pass_case& row = GetParam();
    const sysfx_scratch_folder scratch;
    const std::string movie = make_test_movie(scratch.root, row.width, row.height);
    const movie_frame_layouts layouts = first_movie_frame(movie, row.width, row.height);
    ASSERT_FALSE(layouts.packed.empty()) << movie << " did not decode";
    const bytes expected = ffmpeg_rgba_of_first_frame(movie);
    ASSERT_EQ(expected.size(), static_cast<std::size_t>(row.width * row.height * 4));

    kvn_ringstreamtexture ring;
    ring.init(row.width, row.height, kvn_streamtexture::flag_bgra | (row.planar ? kvn_streamtexture::flag_planar : 0));
    const bytes& layout = row.planar ? layouts.planar : layouts.packed;
    ASSERT_TRUE(ring.upload(layout.data(), layout.size(), 0, false));
    show_frames({ring.get_texture(0, 1)}, row.width, row.height);

    const int out = render(row.effect);  // size 0 and no render size: the media's
    ASSERT_TRUE(kvn_effect_renderer::is_applied(out));
    ASSERT_NE(static_cast<GLuint>(out), transparent_texture());
    EXPECT_EQ(pooled_texture_size(GL_TEXTURE_2D, static_cast<GLuint>(out)), std::make_pair(row.width, row.height));
    const bytes got = kvn_test::read_texture(static_cast<GLuint>(out), row.width, row.height);
    // Chroma is read without filtering here, so the sharp colour edges of
    // the test picture may differ more than the flat areas; most pixels must
    // match closely and none may be far off.
    int close = 0;
    for (std::size_t i = 0; i < got.size(); i += 4) {
        int largest = 0;
        for (std::size_t c = 0; c < 3; ++c)
            largest = std::max(largest, std::abs(int(got[i + c]) - int(expected[i + c])));
        if (largest <= row.tolerance) ++close;
        EXPECT_EQ(got[i + 3], 255) << "pixel " << i / 4 << " is not opaque";
    }
    EXPECT_GE(close * 100, row.width * row.height * 95)
        << "fewer than 95% of the pixels within " << row.tolerance << " levels";
    EXPECT_LE(largest_difference(got, expected), 64) << "a pixel far from ffmpeg's decode";
    EXPECT_EQ(media->asked.front(), std::make_pair(0u, 0));
}

INSTANTIATE_TEST_SUITE_P(Movie, MovieConversionPass,
                         ::testing::Values(movie_pass_case{"sys_FFMpegBGRA", false, 64, 48, 2},
                                           movie_pass_case{"sys_yuv420bgra", true, 64, 48, 4},
                                           movie_pass_case{"sys_yuv420bgra", true, 48, 40, 4}),
                         [](const ::testing::TestParamInfo<movie_pass_case>& info) {
                             return std::string(info.param.planar ? "Planar" : "Packed") +
                                    std::to_string(info.param.width) + "x" + std::to_string(info.param.height);
                         });

}  // namespace
