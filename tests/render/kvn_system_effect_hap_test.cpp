// HAP frames drawn through their conversion passes: the blocks of an
// ffmpeg-made movie uploaded as they are, against the ffmpeg command's own
// RGBA decode of the frame.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdint>
#include <string>
#include <vector>

#include "kvn_sysfx_fixture.h"
#include "media/hap/kvn_hap_frame.h"
#include "media/kvn_ffmpeg_fixtures.h"

extern "C" {
#include <libavcodec/packet.h>
#include <libavformat/avformat.h>
}

namespace {

using namespace kvn_sysfx_test;

// A one-frame 64x48 HAP movie that ffmpeg encodes into a folder named after the process. The
// destructor removes the whole folder, so the object must outlive every reader of path, and the
// next case creates the folder again.
struct sysfx_hap_movie {
    std::filesystem::path root =
        std::filesystem::temp_directory_path() / ("kvn_sysfx_hap_" + std::to_string(::getpid()));
    std::string path;
    sysfx_hap_movie(const char* format) {
        std::filesystem::create_directories(root);
        path = (root / (std::string(format) + ".mov")).string();
        // Asking for 4 chunks splits the frame's data, so decoding goes through the chunk callback
        // below.
        kvn_ffmpeg_test::run_program({"ffmpeg", "-nostdin", "-hide_banner", "-loglevel", "error", "-y", "-f", "lavfi",
                                      "-i", "testsrc=size=64x48:rate=25", "-frames:v", "1", "-c:v", "hap", "-format",
                                      format, "-chunks", "4", path});
    }
    ~sysfx_hap_movie() {
        // The error_code overload reports a failed removal without throwing, which a destructor
        // must not do.
        std::error_code ignored;
        std::filesystem::remove_all(root, ignored);
    }
};

// HapDecode leaves the running of its chunk jobs to this callback and expects all of them finished
// when it returns. Calling them in turn on the same thread guarantees that.
void sysfx_hap_serial(hap_chunk_function function, void* chunks, unsigned int count, void*) {
    for (unsigned int i = 0; i < count; ++i) function(chunks, i);
}

// The first frame's texture 0 as it comes from the file.
bytes sysfx_hap_blocks(const std::string& movie, unsigned int& format) {
    // An empty result means that opening, reading or decoding failed. A failed open frees the
    // context itself, so the early return has nothing to close.
    AVFormatContext* context = nullptr;
    bytes blocks;
    if (avformat_open_input(&context, movie.c_str(), nullptr, nullptr) != 0) return blocks;
    AVPacket* packet = av_packet_alloc();
    if (av_read_frame(context, packet) >= 0) {
        // Room for the larger block format: 64x48 is 16 x 12 = 192 blocks of 4x4 pixels, at 16
        // bytes each for DXT5 = 3072 bytes. DXT1 needs 8 bytes a block, 1536 in all, and the
        // resize to used cuts the rest off.
        blocks.resize(64 * 48);
        std::size_t used = 0;
        if (HapDecode(packet->data, std::uint32_t(packet->size), 0, &sysfx_hap_serial, nullptr, blocks.data(),
                      blocks.size(), &used, &format) == hap_result_ok)
            blocks.resize(used);
        else
            blocks.clear();
    }
    av_packet_free(&packet);
    avformat_close_input(&context);
    return blocks;
}

// The format is ffmpeg's name for the HAP variant and also names the movie file and the test. The
// upload format must match the blocks that variant stores.
struct sysfx_hap_case {
    const char* format;
    const char* effect;
    GLenum upload;
};

class HapConversionPass : public sysfx_test, public ::testing::WithParamInterface<sysfx_hap_case> {};

TEST_P(HapConversionPass, MatchesTheFfmpegDecodeOfTheFrame) {
    const sysfx_hap_case& row = GetParam();
    const sysfx_hap_movie movie(row.format);
    unsigned int format = 0;
    const bytes blocks = sysfx_hap_blocks(movie.path, format);
    ASSERT_FALSE(blocks.empty());
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    // The default minifying filter needs mipmaps, and this texture has only level 0, so without
    // this it would be incomplete.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    // GL rejects the upload unless the byte count is exactly what the format and size call for,
    // which is why the blocks were cut to the decoded length.
    glCompressedTexImage2D(GL_TEXTURE_2D, 0, row.upload, 64, 48, 0, GLsizei(blocks.size()), blocks.data());
    glBindTexture(GL_TEXTURE_2D, 0);
    show_frames({texture}, 64, 48);
    const int out = render(row.effect);
    ASSERT_TRUE(kvn_effect_renderer::is_applied(out));
    const bytes got = kvn_test::read_texture(static_cast<GLuint>(out), 64, 48);
    // The program keeps textures bottom row first: the pass turns the frame.
    const std::string raw =
        kvn_ffmpeg_test::run_program({"ffmpeg", "-nostdin", "-loglevel", "error", "-i", movie.path, "-vf", "vflip",
                                      "-f", "rawvideo", "-pix_fmt", "rgba", "pipe:1"},
                                     true);
    const bytes expected(raw.begin(), raw.end());
    // Equal sizes keep the loop below, which indexes both pictures by got's length, inside
    // expected.
    ASSERT_EQ(expected.size(), got.size());
    // The worst difference over red, green and blue; alpha is not compared. A channel of 120
    // against 124 gives 4 and fails.
    int worst = 0;
    for (std::size_t i = 0; i < got.size(); i += 4)
        for (std::size_t c = 0; c < 3; ++c) worst = std::max(worst, std::abs(int(got[i + c]) - int(expected[i + c])));
    EXPECT_LE(worst, 3);
    // The test generated this texture itself, outside the pool, so it deletes it too, once the
    // output has been read back.
    glDeleteTextures(1, &texture);
}

// The first two rows share a pass and differ in block format; hap_q also arrives as DXT5 but
// carries YCoCg, so it needs the pass that converts to RGB.
INSTANTIATE_TEST_SUITE_P(
    Hap, HapConversionPass,
    ::testing::Values(sysfx_hap_case{"hap", "sys_BGRAFlipY", GL_COMPRESSED_RGB_S3TC_DXT1_EXT},
                      sysfx_hap_case{"hap_alpha", "sys_BGRAFlipY", GL_COMPRESSED_RGBA_S3TC_DXT5_EXT},
                      sysfx_hap_case{"hap_q", "sys_Hap_YCoCg", GL_COMPRESSED_RGBA_S3TC_DXT5_EXT}),
    [](const ::testing::TestParamInfo<sysfx_hap_case>& info) { return std::string(info.param.format); });

}  // namespace

namespace {

using namespace kvn_sysfx_test;

constexpr int hap_rows_width = 4;
constexpr int hap_rows_height = 6;
const rgba hap_first_row_colour{250, 0, 0, 255};

// HAP frames as the HAP kind keeps them (first stored row the picture's top
// row): the slow-motion pass of each codec shows a frame the same way up as
// the codec's single-frame pass.
struct hap_rows_case {
    const char* label;
    const char* single;
    const char* slow_motion;
};

class HapSlowMotionRows : public sysfx_test, public ::testing::WithParamInterface<hap_rows_case> {};

TEST_P(HapSlowMotionRows, ComeOutAsTheSingleFramePass) {
    const hap_rows_case& c = GetParam();
    std::vector<GLuint> frames;
    // Three frames give the middle one a neighbour on each side. Their texels are plain BGRA even
    // for the YCoCg passes, so the colours that come out mean nothing by themselves; only the
    // agreement of the two passes counts.
    for (const rgba& colour : {rgba{0, 0, 200, 255}, rgba{0, 200, 0, 255}, rgba{200, 200, 200, 255}}) {
        bytes pixels;
        for (int row = 0; row < hap_rows_height; ++row)
            for (int x = 0; x < hap_rows_width; ++x)
                for (int channel : {2, 1, 0, 3}) pixels.push_back((row == 0 ? hap_first_row_colour : colour)[channel]);
        frames.push_back(frame_texture(hap_rows_width, hap_rows_height, pixels));
    }
    // Position 1.0 of 3 frames seeks to 1/3, exactly on the middle frame, so slow motion has no
    // fraction to blend and can be compared with the single-frame pass.
    show_frames(frames, hap_rows_width, hap_rows_height, 1.0f, kvn_media_kind::hap);
    const int single = render(c.single, hap_rows_width, hap_rows_height);
    ASSERT_TRUE(kvn_effect_renderer::is_applied(single));
    // Copied out before the second render, so the comparison does not depend on the first output
    // texture keeping its content.
    const bytes single_rows = kvn_test::read_texture(static_cast<GLuint>(single), hap_rows_width, hap_rows_height);
    const int slow = render(c.slow_motion, hap_rows_width, hap_rows_height);
    ASSERT_TRUE(kvn_effect_renderer::is_applied(slow));
    const bytes slow_rows = kvn_test::read_texture(static_cast<GLuint>(slow), hap_rows_width, hap_rows_height);
    // Only the first stored row has its own colour, so a pass that turned the frame the other way
    // would swap these two rows and fail on both.
    for (int y : {0, hap_rows_height - 1})
        EXPECT_TRUE(kvn_test::near_rgba(kvn_test::pixel_at(slow_rows, hap_rows_width, 1, y),
                                        kvn_test::pixel_at(single_rows, hap_rows_width, 1, y), 2))
            << "row " << y;
}

INSTANTIATE_TEST_SUITE_P(Codecs, HapSlowMotionRows,
                         ::testing::Values(hap_rows_case{"Hap1", "sys_BGRAFlipY", "sys_SlowMotion"},
                                           hap_rows_case{"HapY", "sys_Hap_YCoCg", "sys_Hap_YCoCg_slomo"}),
                         [](const ::testing::TestParamInfo<hap_rows_case>& info) {
                             return std::string(info.param.label);
                         });

}  // namespace
