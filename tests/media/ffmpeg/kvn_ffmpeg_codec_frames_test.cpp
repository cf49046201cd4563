// Every frame of a movie leaves the decoding core, whatever its codec: the
// decoder is drained at the end of the input also when it does not declare
// delayed output (frame-threaded decoders hold frames back all the same).
// Tiny movies of 12 frames, counted against ffprobe -count_frames.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "media/ffmpeg/kvn_ffmpeg_decoder_core.h"
#include "media/kvn_ffmpeg_fixtures.h"

namespace {

namespace fs = std::filesystem;

struct codec_case {
    const char* name;
    const char* file;
    std::vector<std::string> encoder;  // ffmpeg's output options
};

// Failures name the case, not its bytes.
void PrintTo(const codec_case& c, std::ostream* out) { *out << c.name; }

const std::vector<codec_case>& codec_cases() {
    static const std::vector<codec_case> cases = {
        {"H264", "h264.mp4", {"-c:v", "libx264", "-bf", "2", "-pix_fmt", "yuv420p"}},
        {"VP9", "vp9.webm", {"-c:v", "libvpx-vp9", "-deadline", "realtime", "-cpu-used", "8", "-pix_fmt", "yuv420p"}},
        {"ProRes", "prores.mov", {"-c:v", "prores_ks", "-profile:v", "0"}},
        {"MJPEG", "mjpeg.avi", {"-c:v", "mjpeg", "-pix_fmt", "yuvj420p"}},
    };
    return cases;
}

void make_codec_movies(const fs::path& folder) {
    for (const codec_case& c : codec_cases()) {
        std::vector<std::string> arguments = {
            "ffmpeg",    "-nostdin", "-hide_banner", "-loglevel", "error",
            "-y",        "-f",       "lavfi",        "-i",        "testsrc=size=64x36:rate=25",
            "-frames:v", "12"};
        arguments.insert(arguments.end(), c.encoder.begin(), c.encoder.end());
        arguments.push_back((folder / c.file).string());
        kvn_ffmpeg_test::run_program(arguments);
    }
}

std::string codec_movie(const char* file) {
    static const fs::path folder =
        kvn_ffmpeg_test::shared_media_folder("kvn_ffmpeg_codec_media_v1", "mjpeg.avi", make_codec_movies);
    return (folder / file).string();
}

class FfmpegCodecFrames : public ::testing::TestWithParam<codec_case> {};

TEST_P(FfmpegCodecFrames, LastFrameIsNotLostAtTheEndOfInput) {
    const std::string file = codec_movie(GetParam().file);
    const int probed = std::stoi(kvn_ffmpeg_test::probe(file, "stream=nb_read_frames"));
    ASSERT_EQ(probed, 12);
    kvn_ffmpeg_decoder_core core(file);
    ASSERT_EQ(core.open(), kvn_ffmpeg_code::ok);
    int decoded = 0;
    kvn_ffmpeg_result result;
    while ((result = core.decode_next_video()) == kvn_ffmpeg_code::ok) ++decoded;
    EXPECT_EQ(result, kvn_ffmpeg_code::video_end);
    EXPECT_EQ(decoded, probed);
    // Asked again at the end, the core answers the end and nothing more.
    EXPECT_EQ(core.decode_next_video(), kvn_ffmpeg_code::video_end);
}

INSTANTIATE_TEST_SUITE_P(Codecs, FfmpegCodecFrames, ::testing::ValuesIn(codec_cases()),
                         [](const ::testing::TestParamInfo<codec_case>& info) { return std::string(info.param.name); });

}  // namespace
