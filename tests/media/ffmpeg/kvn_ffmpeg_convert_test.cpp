// Conversions of decoded frames: BGRA and BGR24 against the ffmpeg
// command's own raw output of the same frame, planar 4:2:0 copies with
// exact and padded strides, the cached conversion, a closed core, and a
// stream whose frame size grows mid-way (guard bytes behind every buffer).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "media/ffmpeg/kvn_ffmpeg_decoder_core.h"
#include "media/kvn_ffmpeg_fixtures.h"

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/pixfmt.h>
}

using kvn_ffmpeg_test::media;
namespace code = kvn_ffmpeg_code;

namespace {

// Checks the pixels that leave the decoding core. The expected values come either from running the
// ffmpeg command on the same movie or from a hand-made planar frame with a known pattern. Buffers
// are filled with a guard value and made larger than needed, so a write past the expected end
// shows up as a changed byte. Packed frames are compared within a small tolerance, planar copies
// exactly. The last test repeats the conversions on streams whose frame size changes while the
// buffers keep the stated size.
constexpr int kvn_convert_width = 64;
constexpr int kvn_convert_height = 48;
constexpr std::uint8_t kvn_convert_guard = 0xA5;

// The first frame of movie.mp4 as the ffmpeg command converts it.
std::vector<std::uint8_t> reference_frame(const char* pixel_format) {
    // Pixel format and process id are part of the name, so test processes running side by side do
    // not overwrite each other's output.
    const std::string out = (kvn_ffmpeg_test::media_folder() /
                             ("first_" + std::string(pixel_format) + "_" + std::to_string(::getpid()) + ".raw"))
                                .string();
    // Raw video has no header and no row padding: for bgr24 a row is 64 * 3 = 192 bytes and the
    // frame 192 * 48 = 9216.
    kvn_ffmpeg_test::run_program({"ffmpeg", "-nostdin", "-loglevel", "error", "-y", "-i", media("movie.mp4"),
                                  "-frames:v", "1", "-f", "rawvideo", "-pix_fmt", pixel_format, out});
    std::ifstream in(out, std::ios::binary);
    // The extra parentheses around the first iterator keep the line from being parsed as a
    // function declaration.
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::filesystem::remove(out);
    return bytes;
}

// Largest difference of any byte, rows of row_bytes taken at stride.
int largest_difference(const std::uint8_t* pixels, int stride, const std::vector<std::uint8_t>& reference,
                       int row_bytes) {
    int largest = 0;
    // The two sides step differently from row to row. With a stride of 256 and rows of 192 bytes,
    // row 1 starts at 256 in pixels but at 192 in the reference. Padding is never compared.
    for (int y = 0; y < kvn_convert_height; ++y)
        for (int x = 0; x < row_bytes; ++x)
            largest = std::max(
                largest, std::abs(pixels[y * stride + x] - reference[static_cast<std::size_t>(y * row_bytes + x)]));
    return largest;
}

struct open_movie {
    kvn_ffmpeg_decoder_core core{media("movie.mp4")};
    // Leaves the core on the movie's first frame, the one reference_frame extracts. The checks are
    // non-fatal because gtest's ASSERT macros cannot be used in a constructor.
    open_movie() {
        EXPECT_EQ(core.open(), code::ok);
        EXPECT_EQ(core.decode_next_video(), code::ok);
    }
};

// A planar 4:2:0 frame of the given strides filled with a pattern that
// tells planes, rows and columns apart.
AVFrame* patterned_yuv420(int luma_stride, int u_stride, int v_stride) {
    AVFrame* frame = av_frame_alloc();
    frame->format = AV_PIX_FMT_YUV420P;
    frame->width = kvn_convert_width;
    frame->height = kvn_convert_height;
    const int strides[3] = {luma_stride, u_stride, v_stride};
    const int rows[3] = {kvn_convert_height, kvn_convert_height / 2, kvn_convert_height / 2};
    const int columns[3] = {kvn_convert_width, kvn_convert_width / 2, kvn_convert_width / 2};
    for (int p = 0; p < 3; ++p) {
        // Reference-counted buffers, so av_frame_free releases the planes along with the frame.
        // The caller owns the result.
        frame->buf[p] = av_buffer_alloc(static_cast<std::size_t>(strides[p] * rows[p]));
        frame->data[p] = frame->buf[p]->data;
        frame->linesize[p] = strides[p];
        // The padding keeps the guard value, so a copy that carried padding along would differ
        // from the expected planes.
        std::fill_n(frame->data[p], strides[p] * rows[p], kvn_convert_guard);
        // Plane 1, row 2, column 5 gets 80 + 6 + 5 = 91. The cast wraps at 256: the last byte of
        // plane 2 is 160 + 69 + 31 = 260 and is stored as 4.
        for (int y = 0; y < rows[p]; ++y)
            for (int x = 0; x < columns[p]; ++x)
                frame->data[p][y * strides[p] + x] = static_cast<std::uint8_t>(p * 80 + y * 3 + x);
    }
    return frame;
}

}  // namespace

TEST(FfmpegConvert, PackedFramesMatchTheCommandsOwnConversion) {
    open_movie movie;
    kvn_ffmpeg_decoder_core& core = movie.core;
    // Tolerance: 3 levels per byte (both use the bicubic scaler; rounding
    // of the two paths may differ).
    constexpr int tolerance = 3;

    int stride = 0;
    const std::uint8_t* bgr = core.get_video_frame(&stride);
    ASSERT_NE(bgr, nullptr);
    ASSERT_GE(stride, kvn_convert_width * 3);
    EXPECT_LE(largest_difference(bgr, stride, reference_frame("bgr24"), kvn_convert_width * 3), tolerance);
    // The cached conversion is answered again without converting.
    int again = 0;
    EXPECT_EQ(core.get_video_frame(&again), bgr);
    EXPECT_EQ(again, stride);

    const std::vector<std::uint8_t> bgra_reference = reference_frame("bgra");
    const std::uint8_t* bgra = core.get_video_frame_bgra();
    ASSERT_NE(bgra, nullptr);
    EXPECT_LE(largest_difference(bgra, kvn_convert_width * 4, bgra_reference, kvn_convert_width * 4), tolerance);
    EXPECT_EQ(core.get_video_frame_bgra(), bgra);

    AVFrame* frame = nullptr;
    // The frame passes to the caller, who has to free it.
    ASSERT_EQ(core.take_decoded_frame(&frame), code::ok);
    ASSERT_NE(frame, nullptr);
    // The picture takes 64 * 48 * 4 = 12288 bytes; the 64 behind it must still hold the guard
    // value after the copy.
    std::vector<std::uint8_t> copied(kvn_convert_width * kvn_convert_height * 4 + 64, kvn_convert_guard);
    core.copy_frame_bgra(frame, copied.data());
    EXPECT_LE(largest_difference(copied.data(), kvn_convert_width * 4, bgra_reference, kvn_convert_width * 4),
              tolerance);
    EXPECT_TRUE(std::all_of(copied.end() - 64, copied.end(), [](std::uint8_t b) { return b == kvn_convert_guard; }));
    av_frame_free(&frame);

    // The next frame gives new pixels in the cached target.
    const std::vector<std::uint8_t> first(bgr, bgr + stride * kvn_convert_height);
    ASSERT_EQ(core.decode_next_video(), code::ok);
    ASSERT_EQ(core.decode_next_video(), code::ok);
    // The core reuses its target for the new frame, so the old pixels survive only in the copy
    // made above.
    const std::uint8_t* later = core.get_video_frame(&stride);
    ASSERT_NE(later, nullptr);
    EXPECT_FALSE(std::equal(first.begin(), first.end(), later));
}

TEST(FfmpegConvert, PlanesWithPaddedAndExactStridesAreTheSame) {
    struct stride_case {
        const char* name;
        int luma, u, v;
    };
    // The last case gives U and V different strides, which catches a copy that uses one chroma
    // stride for both planes.
    const stride_case cases[] = {{"exact", 64, 32, 32}, {"padded", 128, 64, 64}, {"chroma planes differ", 64, 40, 72}};
    const std::size_t luma = kvn_convert_width * kvn_convert_height;
    const std::size_t chroma = luma / 4;
    AVFrame* exact = patterned_yuv420(64, 32, 32);
    // With exact strides each plane lies in memory without gaps, so its bytes can be taken over as
    // the expected result: 3072 for luma and 768 for each chroma plane.
    std::vector<std::uint8_t> expected(exact->data[0], exact->data[0] + luma);
    expected.insert(expected.end(), exact->data[1], exact->data[1] + chroma);
    expected.insert(expected.end(), exact->data[2], exact->data[2] + chroma);
    // Sixteen zero bytes follow the planes on both sides, so the comparison also notices a write
    // behind the V plane.
    expected.resize(luma + 2 * chroma + 16, 0);
    av_frame_free(&exact);
    for (const stride_case& c : cases) {
        SCOPED_TRACE(c.name);
        AVFrame* frame = patterned_yuv420(c.luma, c.u, c.v);
        std::vector<std::uint8_t> planes(luma + 2 * chroma + 16, 0);
        copy_yuv420_planes(frame, kvn_convert_width, kvn_convert_height, planes.data(), planes.data() + luma,
                           planes.data() + luma + chroma);
        av_frame_free(&frame);
        EXPECT_EQ(planes, expected);
    }
    // A frame without its chroma planes is left alone.
    AVFrame* bare = av_frame_alloc();
    // No byte may be written, so a single one serves as target for all three planes.
    std::uint8_t untouched = 7;
    copy_yuv420_planes(bare, 2, 2, &untouched, &untouched, &untouched);
    EXPECT_EQ(untouched, 7);
    av_frame_free(&bare);
}

TEST(FfmpegConvert, ClosedCoreWritesNothing) {
    open_movie movie;
    AVFrame* frame = nullptr;
    // Taken before the close, so that the closed core is handed a real frame and not a null
    // pointer.
    movie.core.take_decoded_frame(&frame);
    ASSERT_NE(frame, nullptr);
    ASSERT_EQ(movie.core.close(), code::ok);
    std::vector<std::uint8_t> buffer(kvn_convert_width * kvn_convert_height * 4, kvn_convert_guard);
    movie.core.copy_frame_bgra(frame, buffer.data());
    EXPECT_TRUE(std::all_of(buffer.begin(), buffer.end(), [](std::uint8_t b) { return b == kvn_convert_guard; }));
    int stride = 0;
    EXPECT_EQ(movie.core.get_video_frame(&stride), nullptr);
    EXPECT_EQ(movie.core.get_video_frame_bgra(), nullptr);
    // The frame outlives the core's close because the test owns it.
    av_frame_free(&frame);
}

// The frame size changes mid-way (64x48 and 96x72); buffers sized for the
// stream's stated size are neither overrun by the copies nor overread by the
// caller of the packed conversions (AddressSanitizer sees the reads).
TEST(FfmpegConvert, ChangingFramesStayInsideTheirBuffers) {
    for (const char* file : {"growing.h264", "shrinking.h264"}) {
        SCOPED_TRACE(file);
        kvn_ffmpeg_decoder_core core(media(file));
        ASSERT_EQ(core.open(), code::ok);
        ASSERT_EQ(core.decode_next_video(), code::ok);
        ASSERT_EQ(core.seek_ms(0), code::ok);
        // The stated size is read once, before the loop, and every buffer below is sized from it
        // whatever size the frames have.
        const int width = core.video_width();
        const int height = core.video_height();
        constexpr std::size_t guard = 4096;
        const std::size_t bgra_size = static_cast<std::size_t>(width * height * 4);
        const std::size_t luma = static_cast<std::size_t>(width * height);
        int other_size = 0;
        kvn_ffmpeg_result result = code::ok;
        // The first round uses what the seek left behind; each later one decodes in the loop's
        // step, which also runs after continue. The limit of 200 keeps a stream that does not end
        // from looping forever, and the check for video_end then fails.
        for (int frames = 0; result == code::ok && frames < 200; ++frames, result = core.decode_next_video()) {
            // For a stated size of 64x48 the picture takes 12288 bytes, while a 96x72 frame copied
            // at its own size would take 27648 and run into the guard.
            std::vector<std::uint8_t> bgra(bgra_size + guard, kvn_convert_guard);
            std::vector<std::uint8_t> planes(luma + luma / 2 + guard, kvn_convert_guard);
            AVFrame* frame = nullptr;
            core.take_decoded_frame(&frame);
            if (!frame) continue;
            // Adds one for each frame whose width differs from the stated one. The final check
            // needs at least one, or the size change was not tested at all.
            other_size += frame->width != width;
            core.copy_frame_bgra(frame, bgra.data());
            copy_yuv420_planes(frame, width, height, planes.data(), planes.data() + luma,
                               planes.data() + luma + luma / 4);
            av_frame_free(&frame);
            EXPECT_TRUE(std::all_of(bgra.begin() + static_cast<std::ptrdiff_t>(bgra_size), bgra.end(),
                                    [](std::uint8_t b) { return b == kvn_convert_guard; }));
            EXPECT_TRUE(std::all_of(planes.begin() + static_cast<std::ptrdiff_t>(luma + luma / 2), planes.end(),
                                    [](std::uint8_t b) { return b == kvn_convert_guard; }));
            int stride = 0;
            const std::uint8_t* bgr = core.get_video_frame(&stride);
            ASSERT_NE(bgr, nullptr);
            const std::uint8_t* packed = core.get_video_frame_bgra();
            ASSERT_NE(packed, nullptr);
            // Copying touches every byte a caller may expect at the stated size. The contents do
            // not matter here, only that the reads stay inside the core's buffer.
            std::vector<std::uint8_t> read_back(packed, packed + bgra_size);
            // The last row is read only up to its pixels, without padding. For 64x48 and a stride
            // of 256 that is 256 * 47 + 192 = 12224 bytes.
            read_back.assign(bgr,
                             bgr + static_cast<std::size_t>(stride) * static_cast<std::size_t>(height - 1) + width * 3);
        }
        EXPECT_EQ(result, code::video_end);
        EXPECT_GT(other_size, 0);
    }
}
