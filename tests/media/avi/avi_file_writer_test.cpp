// The AVI writer: file names, the compression question, failures and what
// a player reads back from the written files (ffprobe and ffmpeg).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "media/avi/avi_file_writer.h"
#include "media/kvn_ffmpeg_fixtures.h"
#include "support/kvn_test_env.h"

namespace {

namespace fs = std::filesystem;
using kvn_ffmpeg_test::run_program;

// Writes short AVI files and checks them with ffprobe and ffmpeg, next to tests of file names,
// stored codec names, error texts and the frame index. A writer gets its name and format, open
// asks the chooser for a compression, frames follow one by one, and close comes before the file is
// read back. The chooser here returns a preset answer and counts how often it was asked, which
// shows whether open refused something before the question. An empty answer stands for a cancelled
// question.
struct answering_chooser : avi_compression_chooser {
    std::optional<avi_codec> choose_compression() override {
        ++asked;
        return answer;
    }
    std::optional<avi_codec> answer = avi_codec::uncompressed;
    int asked = 0;
};

// One frame of the writer's layout: bottom-up rows of B, G, R, each row
// padded to 4 bytes; pixel (x, y) counted from the top has B = x * 7,
// G = y * 11, R = the frame number * 40, padding bytes 0xEE.
std::vector<std::uint8_t> test_frame(int width, int height, int number) {
    // Rows are padded to 4 bytes: a width of 21 needs 63 bytes and takes 64.
    const auto row = static_cast<std::size_t>(avi_bitmap_info::row_bytes_24(width));
    // Everything starts as 0xEE, so padding bytes mistaken for pixels would show up as wrong
    // colours instead of passing as black.
    std::vector<std::uint8_t> frame(row * static_cast<std::size_t>(height), 0xEE);
    for (int y = 0; y < height; ++y) {
        // The top picture row is stored last. With 6 rows of 64 bytes, y = 0 starts at byte 320
        // and y = 5 at byte 0.
        std::uint8_t* line = frame.data() + row * static_cast<std::size_t>(height - 1 - y);
        for (int x = 0; x < width; ++x) {
            // The casts wrap above 255. The read-back test stays below that, with at most 20 * 7 =
            // 140, 5 * 11 = 55 and 4 * 40 = 160, so it can compare with the plain products.
            line[x * 3 + 0] = static_cast<std::uint8_t>(x * 7);
            line[x * 3 + 1] = static_cast<std::uint8_t>(y * 11);
            line[x * 3 + 2] = static_cast<std::uint8_t>(number * 40);
        }
    }
    return frame;
}

std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::string line;
    for (char c : text) {
        if (c == '\n') {
            lines.push_back(line);
            line.clear();
        } else {
            line += c;
        }
    }
    // Keeps a last line that has no newline. Text that ends in a newline gets no extra empty line,
    // and empty text gives no lines at all.
    if (!line.empty()) lines.push_back(line);
    return lines;
}

class AviFileWriter : public ::testing::Test {
protected:
    std::string path(const char* name) const { return (home.root() / name).string(); }
    // Both members are made anew for each test, so a changed answer or count does not carry over
    // to the next one.
    kvn_test::temp_home home;
    answering_chooser chooser;
};

TEST_F(AviFileWriter, NamesGetTheExtensionOnlyWhereAviOccursNowhere) {
    struct name_case {
        const char* given;
        const char* written;
    };
    // The search is case-sensitive and covers the whole path: "clip.AVI" gets a second extension,
    // while "/shows/david/take1" gets none because "david" contains "avi".
    const name_case cases[] = {
        {"take1", "take1.avi"},
        {"clip.AVI", "clip.AVI.avi"},
        {"/shows/david/take1", "/shows/david/take1"},
        {"capturesession_00.avi", "capturesession_00.avi"},
    };
    for (const name_case& c : cases) {
        avi_file_writer writer;
        writer.set_file_name(c.given);
        EXPECT_EQ(writer.file_name(), c.written) << c.given;
    }
    EXPECT_EQ(avi_file_writer().file_name(), "Untitled.avi");
    // The constructor that takes a name applies the same rule as set_file_name.
    EXPECT_EQ(avi_file_writer("take2", avi_bitmap_info::rgb24(8, 8), 25).file_name(), "take2.avi");
}

TEST_F(AviFileWriter, StoredCodecNamesReadBackAndAnyOtherTextIsUncompressed) {
    for (avi_codec codec : {avi_codec::uncompressed, avi_codec::motion_jpeg, avi_codec::ffv1})
        EXPECT_EQ(avi_codec_from_name(avi_codec_name(codec)), codec);
    // Names must match exactly: upper case, a trailing blank or a newline is enough to fall back
    // to uncompressed.
    for (const char* other : {"", "MJPEG", "h264", "ffv1 ", "rawvideo\n", "\xff\xfe"})
        EXPECT_EQ(avi_codec_from_name(other), avi_codec::uncompressed) << other;
}

TEST_F(AviFileWriter, CancelAnswersOneWithOkAndAMissingFolderItsCodeAndText) {
    avi_file_writer writer;
    writer.set_format(avi_bitmap_info::rgb24(16, 8));
    writer.set_file_name(path("cancelled.avi"));
    chooser.answer.reset();
    // A cancelled question answers 1, apart from 0 for success and negative codes for failures,
    // and leaves the error text at "Ok".
    EXPECT_EQ(writer.open(chooser), 1);
    EXPECT_EQ(writer.last_error(), "Ok");
    EXPECT_FALSE(writer.is_open());
    // Closing is also allowed when nothing was opened.
    writer.close();

    const std::string missing = path("no_such_folder/take.avi");
    writer.set_file_name(missing);
    // The answer has to be set again, or open would end as cancelled instead of reaching the
    // missing folder.
    chooser.answer = avi_codec::uncompressed;
    EXPECT_LT(writer.open(chooser), 0);
    // The reason follows the file name and a full stop with no blank between them; the text is
    // compared exactly.
    EXPECT_EQ(writer.last_error(), "AVI Engine failed to initialize. Check filename " + missing +
                                       ".A disk error occurred while opening the file.");
    EXPECT_FALSE(writer.is_open());

    // A format that is no 24-bit picture is refused before the question.
    writer.set_file_name(path("badformat.avi"));
    writer.set_format(avi_bitmap_info{});
    // The count is taken before the call, so an unchanged value afterwards proves that the chooser
    // was not asked.
    const int asked = chooser.asked;
    EXPECT_LT(writer.open(chooser), 0);
    EXPECT_EQ(writer.last_error(), "AVI Stream creation failed. Check Bitmap info.");
    EXPECT_EQ(chooser.asked, asked);
}

TEST_F(AviFileWriter, WrittenFramesReadBackWithEveryCompression) {
    // An odd width: rows of 63 bytes padded to 64.
    const int width = 21;
    const int height = 6;
    const int frames = 5;
    struct codec_case {
        avi_codec codec;
        const char* probe_name;
    };
    const codec_case cases[] = {
        {avi_codec::uncompressed, "rawvideo"}, {avi_codec::motion_jpeg, "mjpeg"}, {avi_codec::ffv1, "ffv1"}};
    for (const codec_case& c : cases) {
        SCOPED_TRACE(c.probe_name);
        // Each codec writes a file of its own, so a result can't come from the file of the case
        // before.
        const std::string file = path((std::string("written_") + c.probe_name + ".avi").c_str());
        avi_file_writer writer;
        writer.set_file_name(file);
        writer.frame_rate = 24;
        writer.set_format(avi_bitmap_info::rgb24(width, height));
        chooser.answer = c.codec;
        ASSERT_EQ(writer.open(chooser), 0) << writer.last_error();
        EXPECT_EQ(writer.last_error(), "Ok");
        for (int n = 0; n < frames; ++n) {
            // The index is the number of the frame about to be written: 0 before the first write
            // and 4 before the last.
            EXPECT_EQ(writer.frame_index(), n);
            const std::vector<std::uint8_t> frame = test_frame(width, height, n);
            ASSERT_EQ(writer.write_frame(frame.data()), 0) << writer.last_error();
        }
        EXPECT_EQ(writer.close(), 0);
        EXPECT_FALSE(writer.is_open());

        // With -count_frames ffprobe reads the whole stream, so nb_read_frames counts the frames
        // really found there and not a number from the header.
        const std::vector<std::string> stream = lines_of(run_program(
            {"ffprobe", "-v", "error", "-count_frames", "-show_entries",
             "stream=codec_type,codec_name,width,height,r_frame_rate,nb_read_frames", "-of", "default=nw=1", file},
            true));
        // These lines stand in the order ffprobe prints them, which is not the order the entries
        // are asked for above.
        const std::vector<std::string> want = {"codec_name=" + std::string(c.probe_name),
                                               "codec_type=video",
                                               "width=21",
                                               "height=6",
                                               "r_frame_rate=24/1",
                                               "nb_read_frames=5"};
        EXPECT_EQ(stream, want);
        const std::vector<std::string> keys = lines_of(
            run_program({"ffprobe", "-v", "error", "-show_entries", "frame=key_frame", "-of", "csv=p=0", file}, true));
        // One "1" per frame: all five are key frames, whichever codec wrote them.
        EXPECT_EQ(keys, std::vector<std::string>(frames, "1"));

        // The last frame as the player decodes it, top row first.
        const std::string decoded = run_program({"ffmpeg", "-v", "error", "-i", file, "-vf", "select=eq(n\\,4)",
                                                 "-frames:v", "1", "-f", "rawvideo", "-pix_fmt", "bgr24", "-"},
                                                true);
        // The decoded rows are top-down and unpadded, so the frame is 21 * 6 * 3 = 378 bytes, and
        // the pixel offset below uses the width alone.
        ASSERT_EQ(decoded.size(), static_cast<std::size_t>(width * height * 3));
        // Visits rows 0 and 5 and columns 0, 10 and 20. A flipped picture would swap green 0 and
        // 55, and a wrong row length would shift the columns.
        for (int y = 0; y < height; y += height - 1) {
            for (int x = 0; x < width; x += 10) {
                SCOPED_TRACE(testing::Message() << "pixel " << x << "," << y);
                const auto* pixel = reinterpret_cast<const std::uint8_t*>(decoded.data()) + (y * width + x) * 3;
                if (c.codec == avi_codec::motion_jpeg) {
                    // Colour is halved in both directions: compare the brightness.
                    const auto luma = [](double b, double g, double r) { return 0.114 * b + 0.587 * g + 0.299 * r; };
                    // At pixel (20, 5) the source is B 140, G 55, R 160, a brightness of about
                    // 96.1; the lossy codec may be off by 8 either way.
                    EXPECT_NEAR(luma(pixel[0], pixel[1], pixel[2]), luma(x * 7, y * 11, 4 * 40), 8.0);
                } else {
                    EXPECT_EQ(pixel[0], x * 7);
                    EXPECT_EQ(pixel[1], y * 11);
                    EXPECT_EQ(pixel[2], 4 * 40);
                }
            }
        }
    }
}

TEST_F(AviFileWriter, AFailedWriteStillAdvancesTheIndex) {
    avi_file_writer writer;
    writer.set_format(avi_bitmap_info::rgb24(8, 8));
    const std::vector<std::uint8_t> frame = test_frame(8, 8, 0);
    // Nothing is open yet, so the write fails, but the frame still uses up its number.
    EXPECT_LT(writer.write_frame(frame.data()), 0);
    EXPECT_EQ(writer.frame_index(), 1);
    EXPECT_LT(writer.write_frame(frame.data()), 0);
    EXPECT_EQ(writer.frame_index(), 2);

    writer.set_file_name(path("index.avi"));
    ASSERT_EQ(writer.open(chooser), 0);
    // A successful open starts counting at 0 again, whatever failed writes had added.
    EXPECT_EQ(writer.frame_index(), 0);
    EXPECT_EQ(writer.write_frame(frame.data()), 0);
    // A null frame is refused while the file is open. It counts too, so the index goes from 1 to
    // 2, and the writer still takes the next frame and closes without an error.
    EXPECT_LT(writer.write_frame(nullptr), 0);
    EXPECT_EQ(writer.frame_index(), 2);
    EXPECT_EQ(writer.write_frame(frame.data()), 0);
    EXPECT_EQ(writer.close(), 0);
}

}  // namespace
