// The colours a movie shows: a clip plays movies of flat colour strips whose
// streams state different matrices and ranges (or none), and the media's own
// conversion pass turns its decoder's frame into RGB. Planar 4:2:0 frames
// reach the pass as YCbCr samples (the pass converts), the others as BGRA
// rows the decoding core's scaler made; both must agree with the ffmpeg
// command's RGB decode in the colours the stream states (or, untagged,
// BT.601 below 720 lines and BT.709 from 720 lines).
#include <GL/glew.h>

#include <array>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "foundation/desktop/kvn_toolkit_dialogs.h"
#include "foundation/glsl/kvn_shader_program_cache.h"
#include "kvn_moviemedia_fixture.h"
#include "render/kvn_effectmanager.h"
#include "support/kvn_fake_shift_key.h"
#include "support/kvn_fixed_effect_environment.h"
#include "support/kvn_scoped_install.h"

using namespace kvn_moviemedia_test;

namespace {

// Strips of 16 pixels, each of one colour: saturated primaries and
// secondaries (far apart between matrices), white and a dark grey (far apart
// between ranges) and an orange.
constexpr int colour_strips = 8;
constexpr int colour_strip_width = 16;
const char* const colour_strip_colours[colour_strips] = {"red",     "lime",  "blue",          "yellow",
                                                         "magenta", "white", "rgb(40,40,40)", "rgb(230,120,40)"};

struct colour_movie {
    const char* file;
    int height;
    std::vector<std::string> encoding;  // codec, pixel format and the stated colours
    const char* matrix;                 // as the ffmpeg command's scale filter names it
    const char* range;                  // "tv" (limited) or "pc" (full)
    bool planar;                        // reaches the pass as planar 4:2:0 samples
};

const std::vector<colour_movie>& colour_movies() {
    // Lossless, so every frame decodes to the same samples, whichever the
    // clip shows.
    static const std::vector<std::string> h264 = {"-c:v", "libx264", "-qp", "0", "-pix_fmt", "yuv420p"};
    static const std::vector<std::string> h264_10bit = {"-c:v", "libx264", "-qp", "0", "-pix_fmt", "yuv420p10le"};
    static const std::vector<std::string> vp9 = {"-c:v", "libvpx-vp9", "-lossless", "1", "-pix_fmt", "yuv420p"};
    static const std::vector<std::string> hevc_10bit = {
        "-c:v", "libx265", "-x265-params", "lossless=1:log-level=error", "-pix_fmt", "yuv420p10le"};
    const auto with = [](std::vector<std::string> first, std::vector<std::string> more) {
        first.insert(first.end(), more.begin(), more.end());
        return first;
    };
    static const std::vector<colour_movie> movies = {
        {"bt601.mp4", 96, with(h264, {"-colorspace", "smpte170m", "-color_range", "tv"}), "bt601", "tv", true},
        {"bt709.mp4", 96, with(h264, {"-colorspace", "bt709", "-color_range", "tv"}), "bt709", "tv", true},
        {"bt2020.mp4", 96, with(h264, {"-colorspace", "bt2020nc", "-color_range", "tv"}), "bt2020", "tv", true},
        // Full-range H.264 decodes to a full-range ("J") format: the scaler.
        {"bt709_full.mp4", 96, with(h264, {"-colorspace", "bt709", "-color_range", "pc"}), "bt709", "pc", false},
        // Full-range VP9 decodes to plain 4:2:0 with the range stated: the pass.
        {"bt601_full.webm", 96, with(vp9, {"-colorspace", "bt470bg", "-color_range", "pc"}), "bt601", "pc", true},
        // 10-bit samples: the scaler.
        {"bt2020_10bit.mp4", 96, with(hevc_10bit, {"-colorspace", "bt2020nc", "-color_range", "tv"}), "bt2020", "tv",
         false},
        {"untagged_480.mp4", 480, h264, "bt601", "tv", true},
        {"untagged_720.mp4", 720, h264, "bt709", "tv", true},
        {"untagged_720_10bit.mp4", 720, h264_10bit, "bt709", "tv", false},
    };
    return movies;
}

void make_colour_movies(const fs::path& folder) {
    std::vector<std::string> strips = {"convert"};
    for (const char* colour : colour_strip_colours) {
        strips.push_back("-size");
        strips.push_back(std::to_string(colour_strip_width) + "x16");
        strips.push_back(std::string("xc:") + colour);
    }
    strips.push_back("+append");
    strips.push_back((folder / "strips.png").string());
    kvn_ffmpeg_test::run_program(strips);
    for (const colour_movie& movie : colour_movies()) {
        const std::string size =
            std::to_string(colour_strips * colour_strip_width) + ":" + std::to_string(movie.height);
        std::vector<std::string> arguments = {"ffmpeg", "-nostdin", "-loglevel", "error", "-y", "-loop", "1", "-i"};
        arguments.push_back((folder / "strips.png").string());
        arguments.insert(arguments.end(), {"-frames:v", "3", "-vf", "scale=" + size + ":flags=neighbor"});
        arguments.insert(arguments.end(), movie.encoding.begin(), movie.encoding.end());
        arguments.push_back((folder / movie.file).string());
        kvn_ffmpeg_test::run_program(arguments);
    }
}

fs::path colour_movie_file(const colour_movie& movie) {
    static const fs::path folder =
        kvn_ffmpeg_test::shared_media_folder("kvn_movie_colours_v2", "untagged_720_10bit.mp4", make_colour_movies);
    return folder / movie.file;
}

// The ffmpeg command's RGB decode of the first frame in the movie's
// colours, top row first.
std::vector<unsigned char> ffmpeg_rgb(const colour_movie& movie) {
    const std::string out = kvn_ffmpeg_test::run_program(
        {"ffmpeg", "-nostdin", "-loglevel", "error", "-i", colour_movie_file(movie).string(), "-frames:v", "1", "-vf",
         std::string("scale=in_color_matrix=") + movie.matrix + ":in_range=" + movie.range + ",format=rgb24", "-f",
         "rawvideo", "-pix_fmt", "rgb24", "pipe:1"},
        true);
    return {out.begin(), out.end()};
}

class movie_colours_test : public movie_media_test {
protected:
    void SetUp() override {
        movie_media_test::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        // This test's window has a context of its own.
        shader_program_cache().clear();
        glEnableClientState(GL_VERTEX_ARRAY);  // as the program's canvas keeps it
        shift_installed.emplace(shift_key);
        renderer =
            std::make_unique<kvn_effectmanager>(KVN_TEST_EFFECTS_FOLDER, render_size, dialogs, clip_services.config());
    }
    void TearDown() override {
        if (renderer) forget_clips();
        renderer.reset();
        shader_program_cache().clear();  // programs of this test's context only
        shift_installed.reset();
        movie_media_test::TearDown();
    }

    // The media's conversion pass over its decoder's frame for the clip,
    // once the decoder has one; bottom row first.
    kvn_test::picture shown(kvn_ffmpegmedia& movie, kvn_clip& clip) {
        const bool ready = wait_until([&] {
            unsigned texture = 0;
            movie.loadFrameIntoTexture(texture, ref(&clip), 0);
            return movie.is_frame_ready(ref(&clip));
        });
        if (!ready) return {};
        const int out = renderer->renderWithFx(&movie, 0, movie.get_shader_name(), kvn_wptr<kvn_widget>(&clip), 0, 0);
        if (!kvn_effect_renderer::is_applied(out)) return {};
        return kvn_test::read_texture(static_cast<GLuint>(out));
    }

    // The clips go, and the renderer forgets them as owners first.
    void forget_clips() {
        for (kvn_clip* clip : clips) renderer->drop_owner_parameters(kvn_wptr<kvn_widget>(clip));
        drop_clips();
    }

    kvn_fake_shift_key shift_key;
    std::optional<kvn_scoped_install<kvn_shift_key_reader>> shift_installed;
    kvn_test::fixed_effect_environment render_size;
    kvn_toolkit_dialogs dialogs;
    std::unique_ptr<kvn_effectmanager> renderer;
};

// Levels per channel that the pass and the scaler may differ from the
// ffmpeg command's decode (rounding of the matrices).
constexpr int colour_tolerance = 2;

TEST_F(movie_colours_test, MoviesShowTheColoursTheirStreamsState) {
    for (const colour_movie& c : colour_movies()) {
        SCOPED_TRACE(c.file);
        kvn_ffmpegmedia* movie = open(colour_movie_file(c).string());
        ASSERT_NE(movie, nullptr);
        EXPECT_EQ(movie->uses_yuv420_shader(), c.planar);
        const int width = colour_strips * colour_strip_width;
        ASSERT_EQ(movie->get_width(), width);
        ASSERT_EQ(movie->get_height(), c.height);
        kvn_clip* clip = clip_on(movie);
        const kvn_test::picture got = shown(*movie, *clip);
        ASSERT_EQ(got.width, width) << "the pass drew nothing";
        ASSERT_EQ(got.height, c.height);
        const std::vector<unsigned char> expected = ffmpeg_rgb(c);
        ASSERT_EQ(expected.size(), static_cast<std::size_t>(width) * c.height * 3);
        // The middle of every strip, near the top, the middle and the bottom
        // (the pass reads the top-first frame turned over: the picture's rows
        // are bottom first).
        for (int strip = 0; strip < colour_strips; ++strip) {
            const int x = strip * colour_strip_width + colour_strip_width / 2;
            for (const int y : {4, c.height / 2, c.height - 5}) {
                const kvn_test::rgba mine = got.at(x, c.height - 1 - y);
                const unsigned char* theirs = &expected[(static_cast<std::size_t>(y) * width + x) * 3];
                for (int channel = 0; channel < 3; ++channel)
                    EXPECT_NEAR(mine[channel], theirs[channel], colour_tolerance)
                        << colour_strip_colours[strip] << " at (" << x << ", " << y << ") channel " << channel;
                EXPECT_EQ(mine[3], 255);
            }
        }
        forget_clips();
    }
}

}  // namespace
