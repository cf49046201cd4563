// The picture a clip's ring texture shows is the one whose time span holds
// the clip's frame: held at a position, stepped one frame back, and played
// over the loop's end (the decoder puts the next picture up ahead of time;
// the texture of the current frame is still what the clip gets). Movies of
// each codec, and one of variable frame rate whose frames last 40 and
// 120 ms, carry their frame number (their time in frames at 25 a second)
// as eight black or white stripes, read back from the texture.
#include <GL/glew.h>

extern "C" {
#include <libavcodec/avcodec.h>
}

#include <algorithm>
#include <cmath>
#include <ostream>
#include <string>
#include <vector>

#include "media/kvn_movie_fixture.h"
#include "support/kvn_test_pixels.h"

namespace {

using namespace kvn_movie_test;

constexpr int numbered_width = 128;
constexpr int numbered_height = 48;
constexpr int numbered_frames = 50;  // 2 s at 25 frames a second

struct numbered_movie {
    const char* name;
    const char* file;
    std::vector<std::string> encoder;  // ffmpeg's output options
    bool variable_rate;                // only frames n with n mod 4 < 2
};

void PrintTo(const numbered_movie& m, std::ostream* out) { *out << m.name; }

const std::vector<numbered_movie>& numbered_movies() {
    static const std::vector<numbered_movie> movies = {
        {"H264", "h264.mp4", {"-c:v", "libx264", "-bf", "2", "-g", "12", "-pix_fmt", "yuv420p"}, false},
        {"HEVC",
         "hevc.mp4",
         {"-c:v", "libx265", "-x265-params", "log-level=error", "-g", "12", "-pix_fmt", "yuv420p"},
         false},
        {"VP9",
         "vp9.webm",
         {"-c:v", "libvpx-vp9", "-deadline", "realtime", "-cpu-used", "8", "-g", "12", "-pix_fmt", "yuv420p"},
         false},
        {"ProRes", "prores.mov", {"-c:v", "prores_ks", "-profile:v", "0"}, false},
        {"MJPEG", "mjpeg.avi", {"-c:v", "mjpeg", "-q:v", "3", "-pix_fmt", "yuvj420p"}, false},
        {"VariableRate",
         "vfr.mp4",
         {"-fps_mode", "vfr", "-c:v", "libx264", "-bf", "0", "-g", "12", "-pix_fmt", "yuv420p"},
         true},
    };
    return movies;
}

// Stripe i (from the left) is white when bit 7 - i of the frame number is
// set.
void make_numbered_movies(const fs::path& folder) {
    for (const numbered_movie& m : numbered_movies()) {
        std::string filter = "geq=lum='255*mod(floor(round(T*25)/pow(2,7-floor(X*8/W))),2)':cb=128:cr=128";
        if (m.variable_rate) filter += ",select='lt(mod(n,4),2)'";
        std::vector<std::string> arguments = {"ffmpeg",
                                              "-nostdin",
                                              "-hide_banner",
                                              "-loglevel",
                                              "error",
                                              "-y",
                                              "-f",
                                              "lavfi",
                                              "-i",
                                              "color=black:size=" + std::to_string(numbered_width) + "x" +
                                                  std::to_string(numbered_height) +
                                                  ":rate=25:duration=2,format=yuv420p",
                                              "-vf",
                                              filter};
        arguments.insert(arguments.end(), m.encoder.begin(), m.encoder.end());
        arguments.push_back((folder / m.file).string());
        kvn_ffmpeg_test::run_program(arguments);
    }
}

std::string numbered_movie_file(const char* file) {
    static const fs::path folder =
        kvn_ffmpeg_test::shared_media_folder("kvn_numbered_movies_v1", "vfr.mp4", make_numbered_movies);
    return (folder / file).string();
}

// The frame numbers the movie has, in order.
std::vector<int> numbers_of(const numbered_movie& m) {
    std::vector<int> numbers;
    for (int n = 0; n < numbered_frames; ++n)
        if (!m.variable_rate || n % 4 < 2) numbers.push_back(n);
    return numbers;
}

// The picture whose time span holds frame: the last one starting at or
// before it.
int picture_at(const numbered_movie& m, int frame) {
    const std::vector<int> numbers = numbers_of(m);
    return *std::prev(std::upper_bound(numbers.begin(), numbers.end(), frame));
}

// The number a texture of the ring shows, -1 when a stripe is neither black
// nor white. Planar textures hold the luma rows one after the other from
// the first byte, packed ones BGRA pixels.
int shown_number(GLuint texture, bool planar) {
    GLint width = 0;
    GLint height = 0;
    glBindTexture(GL_TEXTURE_2D, texture);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &height);
    if (width != numbered_width) return -1;
    const std::vector<unsigned char> bytes = kvn_test::read_texture(texture, width, height, GL_BGRA);
    int number = 0;
    for (int stripe = 0; stripe < 8; ++stripe) {
        const std::size_t pixel = static_cast<std::size_t>(numbered_height / 2) * numbered_width +
                                  static_cast<std::size_t>((stripe * 2 + 1) * numbered_width / 16);
        const std::size_t at = planar ? pixel : pixel * 4 + 1;
        if (at >= bytes.size()) return -1;
        const int level = bytes[at];
        if (level > 64 && level < 192) return -1;
        number = number * 2 + (level >= 192 ? 1 : 0);
    }
    return number;
}

class MovieDecoderFrames : public decoder_test, public ::testing::WithParamInterface<numbered_movie> {
protected:
    t_decoder& start_numbered() {
        const std::string file = numbered_movie_file(GetParam().file);
        kvn_ffmpeg_decoder_core probe(file);
        EXPECT_EQ(probe.open(), kvn_ffmpeg_code::ok);
        planar = probe.get_video_codec_context() && probe.get_video_codec_context()->pix_fmt == AV_PIX_FMT_YUV420P;
        probe.close();
        decoders.push_back(t_decoder::create(std::make_unique<kvn_ffmpeg_decoder_core>(file), planar, output));
        EXPECT_TRUE(decoders.back());
        decoders.back()->set_sync_master(&clip);
        return *decoders.back();
    }

    // Takes the clip's texture as the display does until it has shown
    // wanted for 300 ms in a row (at most 5 s); every number shown on the
    // way is appended to seen.
    bool settles_on(t_decoder& decoder, int wanted, std::vector<int>& seen) {
        const auto end = std::chrono::steady_clock::now() + 5s;
        auto since = std::chrono::steady_clock::time_point::max();
        while (std::chrono::steady_clock::now() < end) {
            const int frame = static_cast<int>(std::floor(clip.frame_position.load() + 0.5));
            const int number = shown_number(decoder.get_texture(frame, 0), planar);
            if (number >= 0 && (seen.empty() || seen.back() != number)) seen.push_back(number);
            const auto now = std::chrono::steady_clock::now();
            if (number != wanted) {
                since = std::chrono::steady_clock::time_point::max();
            } else if (since == std::chrono::steady_clock::time_point::max()) {
                since = now;
            } else if (now - since >= 300ms) {
                return true;
            }
            std::this_thread::sleep_for(5ms);
        }
        return false;
    }

    static std::string listed(const std::vector<int>& numbers) {
        std::string text;
        for (int n : numbers) text += " " + std::to_string(n);
        return text;
    }

    bool planar = false;
};

TEST_P(MovieDecoderFrames, AHeldClipShowsThePictureWhoseTimeSpanHoldsItsFrame) {
    const numbered_movie& m = GetParam();
    t_decoder& decoder = start_numbered();
    decoder.set_speed(0.0);
    // Forwards, one frame back, and (variable rate) frames between pictures.
    std::vector<int> frames = {0, 5, 25, 24, numbered_frames - 1};
    if (m.variable_rate) frames = {0, 3, 5, 27, 25, 23, numbered_frames - 1};
    for (int frame : frames) {
        clip.frame_position.store(frame);
        clip.time.store(frame * 40.0);
        ASSERT_EQ(decoder.seek(static_cast<std::int64_t>(frame * 40.0f)), kvn_ffmpeg_code::ok);
        std::vector<int> seen;
        EXPECT_TRUE(settles_on(decoder, picture_at(m, frame), seen))
            << "held at frame " << frame << ", pictures shown:" << listed(seen);
    }
}

// The loop end. HEVC's key frames show later than they decode (open groups
// of pictures), so its seek from the start to frame 45 must look further
// back than the key frame the demuxer finds; the variable-rate file's
// picture 1 follows the wrap at once and must wait for a write buffer when
// the display is slow to take the picture before.
class MovieDecoderLoopEnd : public MovieDecoderFrames {};

TEST_P(MovieDecoderLoopEnd, PlayingOverTheLoopEndShowsEachPictureInOrder) {
    const numbered_movie& m = GetParam();
    t_decoder& decoder = start_numbered();
    decoder.set_speed(0.0);
    std::vector<int> seen;
    ASSERT_TRUE(settles_on(decoder, 0, seen)) << "pictures shown:" << listed(seen);
    clip.frame_position.store(45.0);
    ASSERT_EQ(decoder.seek(45 * 40), kvn_ffmpeg_code::ok);
    ASSERT_TRUE(settles_on(decoder, 45, seen)) << "pictures shown:" << listed(seen);
    // The clip plays (the decoder puts the next picture up ahead), moving
    // a frame at a time once its picture shows; at the end it wraps to its
    // start.
    decoder.set_speed(1.0);
    seen.clear();
    for (double frame = 46.0; frame < numbered_frames + 3.0; frame += 1.0) {
        const double position = frame >= numbered_frames ? frame - numbered_frames : frame;
        clip.frame_position.store(position);
        clip.time.store(position * 40.0);
        if (frame == numbered_frames) {
            clip.jump.store(0.0);
            const int asked = clip.asked.load();
            const auto end = std::chrono::steady_clock::now() + 3s;
            while (clip.asked.load() <= asked + 1 && std::chrono::steady_clock::now() < end)
                std::this_thread::sleep_for(2ms);
            clip.jump.store(-1.0);
            ASSERT_GT(clip.asked.load(), asked + 1) << "the decoder does not follow the clip";
        }
        const int wanted = picture_at(m, static_cast<int>(std::floor(position + 0.5)));
        ASSERT_TRUE(settles_on(decoder, wanted, seen))
            << "at frame " << position << " " << wanted << " wanted, pictures shown:" << listed(seen);
    }
    // Each picture followed by the next: none ahead of its time, none
    // left out.
    std::vector<int> expected;
    for (int n = 45; n < numbered_frames + 3; ++n) {
        const int picture = picture_at(m, n % numbered_frames);
        if (expected.empty() || expected.back() != picture) expected.push_back(picture);
    }
    // The first step may begin before or after the picture of 45 is read.
    if (!seen.empty() && seen.front() == expected.front()) seen.erase(seen.begin());
    expected.erase(expected.begin());
    EXPECT_EQ(listed(seen), listed(expected));
}

INSTANTIATE_TEST_SUITE_P(Codecs, MovieDecoderFrames, ::testing::ValuesIn(numbered_movies()),
                         [](const ::testing::TestParamInfo<numbered_movie>& info) {
                             return std::string(info.param.name);
                         });
INSTANTIATE_TEST_SUITE_P(Codecs, MovieDecoderLoopEnd, ::testing::ValuesIn(numbered_movies()),
                         [](const ::testing::TestParamInfo<numbered_movie>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
