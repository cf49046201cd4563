// Stream textures handing frames to the GUI thread, with the driver's GL
// extensions and with all of them withheld: what is delivered before the
// first commit, frames read back from the texture, discards, the size
// rules, slice-stream uploads and the uploads that are refused.
#include <algorithm>
#include <cstring>

#include "kvn_mt_utils.h"
#include "media/kvn_ringtex_fixture.h"
#include "support/kvn_test_env.h"

namespace {

using namespace kvn_ringtex_test;

using StreamTexture = ringtex_test;

constexpr int frame_width = 16;
constexpr int frame_height = 8;
// The frame has 128 pixels: 512 bytes with four-byte pixels, 384 with three-byte ones.
constexpr std::size_t frame_pixels = static_cast<std::size_t>(frame_width) * frame_height;

// The parameter decides what the flags must be: all four set with the driver's extensions, all
// four clear when they are withheld.
TEST_P(StreamTexture, ExtensionsAreTestedWhenTheFirstStreamTextureIsMade) {
    kvn_streamtexture first;
    const kvn_streamtexture_extensions& flags = kvn_streamtexture_extensions::current();
    const bool expected = GetParam() == gl_paths::driver;
    // Mesa's software driver has all four: the driver case takes the mapped-range paths.
    EXPECT_EQ(flags.sync, expected);
    EXPECT_EQ(flags.map_buffer_range, expected);
    EXPECT_EQ(flags.direct_state_access, expected);
    EXPECT_EQ(flags.invalidate_subdata, expected);

    // A second one while the first lives keeps the flags as they are.
    kvn_streamtexture_extensions::withhold(expected ? kvn_streamtexture_extensions{true, true, true, true}
                                                    : kvn_streamtexture_extensions{});
    // What is withheld has just been turned round, all of them in the driver case and none in the
    // fallback case. If this constructor tested the extensions again, the flag below would flip.
    kvn_streamtexture second;
    EXPECT_EQ(kvn_streamtexture_extensions::current().map_buffer_range, expected);
}

// Converting the stream to unsigned int is how a consumer asks for the current picture. It gives 0
// before init, black until a commit, and then the stream's own texture.
TEST_P(StreamTexture, BlackBeforeTheFirstCommitThenTheFrameUntilTheNextCommit) {
    kvn_streamtexture stream;
    EXPECT_EQ(static_cast<unsigned int>(stream), 0u) << "before init";
    stream.init(frame_width, frame_height, kvn_streamtexture::flag_bgra);

    kvn_test::log_recorder log;
    const wxLogLevel previous_level = wxLog::GetLogLevel();
    // The warnings are debug messages, so the level is raised for the two conversions and put back
    // before the lines are read.
    wxLog::SetLogLevel(wxLOG_Max);
    EXPECT_EQ(static_cast<unsigned int>(stream), blacktex());
    EXPECT_EQ(static_cast<unsigned int>(stream), blacktex());
    wxLog::SetLogLevel(previous_level);
    const std::vector<std::string> lines = log.texts(wxLOG_Debug);
    // Both conversions must log. This is an ASSERT because the next line indexes the list.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "Quality warning: kvn_streamtexture GLuint() delivered blacktex (0)");

    const rgba colour{10, 120, 230, 255};
    ASSERT_TRUE(stream.upload(solid_frame(frame_pixels, 4, colour).data(), 0, 1, false));
    const GLuint texture = static_cast<unsigned int>(stream);
    EXPECT_NE(texture, blacktex());
    // get_texture names the stream's own texture even when no frame has come; SizeRules relies on
    // that to ask for its size before any upload.
    EXPECT_EQ(texture, stream.get_texture());
    EXPECT_TRUE(texture_is(texture, frame_width, frame_height, colour));
    EXPECT_EQ(static_cast<unsigned int>(stream), texture);
    EXPECT_TRUE(texture_is(texture, frame_width, frame_height, colour)) << "no new commit, same picture";
    EXPECT_FALSE(stream.more_than_one_upload());
}

// This test writes into the producer's buffer directly, which shows the byte layout the buffer has
// without the flag: blue, green, red, with no gap between the rows.
TEST_P(StreamTexture, ThreeBytePixelsReachTheTextureAsTheyWereWritten) {
    kvn_streamtexture stream;
    stream.init(frame_width, frame_height, 0);
    // A frame written in place: the left half one colour, the right another.
    const rgba left{200, 20, 90, 255};
    const rgba right{5, 250, 130, 255};
    auto* buffer = static_cast<unsigned char*>(stream.get_write_buffer());
    ASSERT_NE(buffer, nullptr);
    for (int y = 0; y < frame_height; ++y) {
        for (int x = 0; x < frame_width; ++x) {
            const rgba& colour = x < frame_width / 2 ? left : right;
            // A row is 16 * 3 = 48 bytes, so pixel (8, 1), the first of the right half, starts at
            // (16 + 8) * 3 = byte 72.
            unsigned char* pixel = buffer + (y * frame_width + x) * 3;
            // The colour is kept as red, green, blue, alpha and the buffer wants blue first, so
            // the indices run backwards.
            pixel[0] = colour[2];
            pixel[1] = colour[1];
            pixel[2] = colour[0];
        }
    }
    // Until commit the frame belongs to the producer and a conversion would not show it. The other
    // tests get both steps from upload.
    stream.commit(3);
    const bytes pixels = kvn_test::read_texture(static_cast<unsigned int>(stream), frame_width, frame_height);
    EXPECT_EQ(kvn_test::pixel_at(pixels, frame_width, 0, 0), left);
    // Columns 7 and 8 are the two sides of the colour edge. Together with the corners they would
    // show a wrong row length or a shift by one pixel.
    EXPECT_EQ(kvn_test::pixel_at(pixels, frame_width, frame_width / 2 - 1, frame_height - 1), left);
    EXPECT_EQ(kvn_test::pixel_at(pixels, frame_width, frame_width / 2, 0), right);
    EXPECT_EQ(kvn_test::pixel_at(pixels, frame_width, frame_width - 1, frame_height - 1), right);
}

// The stream takes one frame per flip. An upload before the consumer has taken the last frame is
// counted as discarded, and the frame that is waiting stays untouched.
TEST_P(StreamTexture, AnUploadWithoutAFlipInBetweenIsDiscarded) {
    kvn_streamtexture stream;
    stream.init(frame_width, frame_height, kvn_streamtexture::flag_bgra);
    int wakes = 0;
    stream.set_wake_callback([&wakes] { ++wakes; });
    const bytes first = solid_frame(frame_pixels, 4, key_colour(1));
    const bytes second = solid_frame(frame_pixels, 4, key_colour(2));

    // The null upload is turned away while a buffer is free. It is not counted as a discard
    // either: the count below is 1, from the second frame alone.
    EXPECT_FALSE(stream.upload(nullptr, 0, 1, false));
    EXPECT_TRUE(stream.upload(first.data(), 0, 1, false));
    // With a frame waiting for its flip, the producer gets null here and must not write.
    EXPECT_EQ(stream.get_write_buffer(), nullptr);
    EXPECT_FALSE(stream.upload(second.data(), 0, 2, false));
    EXPECT_EQ(stream.get_discarded_count(), 1);
    EXPECT_EQ(stream.get_uploaded_count(), 1);
    // The callback ran for the accepted frame and neither for the null upload nor for the
    // discarded one.
    EXPECT_EQ(wakes, 1);
    EXPECT_TRUE(texture_is(static_cast<unsigned int>(stream), frame_width, frame_height, key_colour(1)))
        << "the discarded frame never shows";

    ASSERT_NE(stream.get_write_buffer(), nullptr) << "the flip gave the producer the other buffer";
    EXPECT_TRUE(stream.upload(second.data(), 0, 2, false));
    EXPECT_TRUE(texture_is(static_cast<unsigned int>(stream), frame_width, frame_height, key_colour(2)));
    // The answer turns true with the second accepted upload; the refused ones in between do not
    // count.
    EXPECT_TRUE(stream.more_than_one_upload());
    EXPECT_EQ(wakes, 2);

    stream.init(frame_width, frame_height, kvn_streamtexture::flag_bgra);
    EXPECT_EQ(stream.get_discarded_count(), 0) << "init starts the discard count afresh";
}

// One row of the table below. The height is that of the picture, while rows is the number of rows
// the texture and the buffer really have, which differs for planar streams.
struct size_case {
    int width;
    int height;
    int flags;
    int rows;
    int bytes_per_pixel;
};

TEST_P(StreamTexture, SizeRules) {
    // Planar rows are (height + 16) / 16, rounded down, times 6: 1080 gives 68 * 6 = 408, 48 gives
    // 4 * 6 = 24, and a height of 1 still gives 6. Without the planar flag the rows are the height
    // itself.
    const size_case cases[] = {
        {1920, 1080, 3, 408, 4},                      // planar 4:2:0 in a BGRA texture
        {64, 48, 2, 24, 3},                           // planar rule with 3-byte pixels
        {64, 48, 1, 48, 4},      {63, 47, 0, 47, 3},  // odd width: rows of 189 bytes
        {16, 1, 3, 6, 4},
    };
    for (const size_case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.width << "x" << c.height << " flags " << c.flags);
        kvn_streamtexture stream;
        stream.init(c.width, c.height, c.flags);
        EXPECT_EQ(stream.get_rows(), c.rows);
        EXPECT_EQ(stream.get_bytes_per_pixel(), c.bytes_per_pixel);
        EXPECT_EQ(stream.is_planar(), (c.flags & 2) != 0);
        // The buffer has no padding at the row ends: 63 pixels of three bytes over 47 rows make
        // 8883 bytes.
        EXPECT_EQ(stream.get_buffer_size(), static_cast<std::size_t>(c.width) * c.rows * c.bytes_per_pixel);
        EXPECT_EQ(kvn_streamtexture::planar_rows(c.height), ((c.height + 16) >> 4) * 6);
        EXPECT_EQ(pooled_texture_size(GL_TEXTURE_2D, stream.get_texture()), std::make_pair(c.width, c.rows));
        // The 1920 pixel case checks the sizes alone; the smaller ones go on to a full upload and
        // read-back.
        if (c.width > 64) continue;
        const rgba colour = key_colour(c.rows);
        // A planar texture is filled and read back here as plain pixels, so the frame is made for
        // the texture's rows and not for the picture's height.
        const bytes frame = solid_frame(static_cast<std::size_t>(c.width) * c.rows, c.bytes_per_pixel, colour);
        ASSERT_TRUE(stream.upload(frame.data(), frame.size(), 1, false));
        EXPECT_TRUE(texture_is(static_cast<unsigned int>(stream), c.width, c.rows, colour));
    }
}

// A BGRA frame whose rows run through a colour ramp, and its slice stream.
struct compressed_frame {
    // The uncompressed pixels the stream was made from.
    bytes pixels;
    std::vector<char> stream;
};

std::vector<char> compressed_stream(const bytes& pixels) {
    const auto length = static_cast<std::int32_t>(pixels.size());
    // The vector starts at the bound for this length, so the compressor has room even for data
    // that does not shrink, and is then cut to the bytes really written. Uploads pass the vector's
    // size on as the stream's length.
    std::vector<char> stream(mt_compress_bound(length));
    const std::size_t written =
        mt_compress(reinterpret_cast<const char*>(pixels.data()), length, stream.data(), 0, MT_COMP_LZ4);
    stream.resize(written);
    return stream;
}

compressed_frame ramp_frame_compressed() {
    compressed_frame frame;
    for (int y = 0; y < frame_height; ++y) {
        // Each row has the colour of its own number, so a row that is lost or lands in the wrong
        // place shows when the texture is read back.
        const bytes row = solid_frame(frame_width, 4, key_colour(y));
        frame.pixels.insert(frame.pixels.end(), row.begin(), row.end());
    }
    frame.stream = compressed_stream(frame.pixels);
    return frame;
}

// Two streams go through one texture: a ramp of plain rows that compresses, and noise that has to
// be stored. The read-back between them is also the flip that frees the buffer for the second
// upload.
TEST_P(StreamTexture, ASliceStreamUploadIsRestoredIntoTheTexture) {
    kvn_streamtexture stream;
    stream.init(frame_width, frame_height, kvn_streamtexture::flag_bgra);
    const compressed_frame frame = ramp_frame_compressed();
    ASSERT_GT(frame.stream.size(), 16u);
    ASSERT_TRUE(stream.upload(frame.stream.data(), frame.stream.size(), 4, true));
    const bytes pixels = kvn_test::read_texture(static_cast<unsigned int>(stream), frame_width, frame_height);
    for (int y = 0; y < frame_height; ++y) {
        EXPECT_EQ(kvn_test::pixel_at(pixels, frame_width, 0, y), key_colour(y)) << "row " << y;
        EXPECT_EQ(kvn_test::pixel_at(pixels, frame_width, frame_width - 1, y), key_colour(y)) << "row " << y;
    }

    // Noise does not compress: its slice is stored, and the stream is
    // longer than the buffer it fills.
    bytes noise(frame_pixels * 4);
    // A linear congruential generator with a fixed seed gives the same noise on each run. Unsigned
    // overflow wraps by definition, and the top byte is used because the low bits of such a
    // generator repeat after short periods.
    unsigned int state = 12345;
    for (unsigned char& byte : noise) {
        state = state * 1103515245u + 12345u;
        byte = static_cast<unsigned char>(state >> 24);
    }
    // Every fourth byte is the alpha, set to opaque here and left out of the comparison below.
    for (std::size_t i = 3; i < noise.size(); i += 4) noise[i] = 255;
    const std::vector<char> stored = compressed_stream(noise);
    // The stream is longer than the 512 bytes of the buffer and must still be accepted, so the
    // limit applies to the restored length and not to the length passed in.
    ASSERT_GT(stored.size(), stream.get_buffer_size());
    ASSERT_TRUE(stream.upload(stored.data(), stored.size(), 5, true));
    const bytes noisy = kvn_test::read_texture(static_cast<unsigned int>(stream), frame_width, frame_height);
    for (std::size_t i = 0; i < noisy.size(); i += 4) {
        // The upload is blue first and the read-back red first, so bytes 0 and 2 change places and
        // green stays.
        ASSERT_EQ(noisy[i], noise[i + 2]) << "pixel " << i / 4;
        ASSERT_EQ(noisy[i + 1], noise[i + 1]) << "pixel " << i / 4;
        ASSERT_EQ(noisy[i + 2], noise[i]) << "pixel " << i / 4;
    }
}

// Five bad uploads run against one stream. After each one the producer must still hold the same
// buffer with nothing counted, and at the end a good stream must go through.
TEST_P(StreamTexture, OversizeAndCorruptUploadsAreRefusedAndTheBufferStaysWithTheProducer) {
    kvn_streamtexture stream;
    stream.init(frame_width, frame_height, kvn_streamtexture::flag_bgra);
    const compressed_frame frame = ramp_frame_compressed();
    std::vector<char> corrupt = frame.stream;
    corrupt[7] = 0x7F;  // first slice's uncompressed length far beyond the buffer
    std::vector<char> garbage = frame.stream;
    // The first and the last 16 bytes stay as they were, so the start of the stream still reads as
    // before and the damage lies in what follows.
    for (std::size_t i = 16; i + 16 < garbage.size(); ++i) garbage[i] = static_cast<char>(0xFF);
    // 129 pixels make 516 bytes, four more than the buffer holds.
    const bytes oversize = solid_frame(frame_pixels + 1, 4, key_colour(9));
    const std::vector<char> truncated(frame.stream.begin(), frame.stream.begin() + 20);
    // This stream is sound in itself; it has to be refused because it would restore to 516 bytes.
    const std::vector<char> too_large = compressed_stream(oversize);

    // The cases only point into the vectors above, which therefore have to stay alive and
    // unchanged while the loop runs.
    struct refused_case {
        const char* what;
        const void* data;
        std::size_t length;
        bool compressed;
    };
    const refused_case cases[] = {
        {"one pixel more than the buffer", oversize.data(), oversize.size(), false},
        {"slice longer than the buffer", corrupt.data(), corrupt.size(), true},
        {"garbage payload", garbage.data(), garbage.size(), true},
        {"cut off stream", truncated.data(), truncated.size(), true},
        {"stream of a frame larger than the buffer", too_large.data(), too_large.size(), true},
    };
    void* const buffer = stream.get_write_buffer();
    ASSERT_NE(buffer, nullptr);
    for (const refused_case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(stream.upload(c.data, c.length, 5, c.compressed));
        // The same pointer after each refusal shows that no buffer change took place.
        EXPECT_EQ(stream.get_write_buffer(), buffer);
        EXPECT_EQ(stream.get_uploaded_count(), 0);
    }
    EXPECT_EQ(stream.get_discarded_count(), 0) << "a refused frame is no discard";
    // Whatever the refused streams may have written into the buffer, nothing was committed, so the
    // consumer still gets black.
    EXPECT_EQ(static_cast<unsigned int>(stream), blacktex());

    ASSERT_TRUE(stream.upload(frame.stream.data(), frame.stream.size(), 6, true));
    const bytes pixels = kvn_test::read_texture(static_cast<unsigned int>(stream), frame_width, frame_height);
    // Row 5 of the ramp has key_colour(5).
    EXPECT_EQ(kvn_test::pixel_at(pixels, frame_width, 3, 5), key_colour(5));
}

TEST_P(StreamTexture, DestructionReturnsTheTextureAndLogsTheCounts) {
    // Declared outside the block, because the name is looked up in the pool after the stream is
    // gone.
    GLuint texture = 0;
    kvn_test::log_recorder log;
    const wxLogLevel previous_level = wxLog::GetLogLevel();
    // The level stays raised until the block has ended, since the line looked for is written by
    // the destructor.
    wxLog::SetLogLevel(wxLOG_Max);
    {
        kvn_streamtexture stream;
        stream.init(frame_width, frame_height, kvn_streamtexture::flag_bgra);
        const bytes frame = solid_frame(frame_pixels, 4, key_colour(1));
        ASSERT_TRUE(stream.upload(frame.data(), 0, 1, false));
        // There is no flip after the first upload, so this one is discarded and the log line must
        // read 1/1.
        EXPECT_FALSE(stream.upload(frame.data(), 0, 2, false));
        texture = static_cast<unsigned int>(stream);
    }
    wxLog::SetLogLevel(previous_level);
    const std::vector<std::string> lines = log.texts(wxLOG_Debug);
    EXPECT_NE(std::find(lines.begin(), lines.end(), "streamtexture stats (discarded/uploaded) : 1/1"), lines.end());
    EXPECT_TRUE(is_pooled_texture(texture));
    // A request with the same size, kind and format as the stream's texture must be met with that
    // very texture.
    EXPECT_EQ(acquire_pooled_texture(frame_width, frame_height, kvn_texture_usage::kept, kvn_texture_kind::uncompressed,
                                     GL_BGRA),
              texture)
        << "back in the free list";
}

// Both gl_paths values go through the same tests, so the two ways of uploading have to give the
// same pictures and counts.
INSTANTIATE_TEST_SUITE_P(GlPaths, StreamTexture, ::testing::Values(gl_paths::driver, gl_paths::fallback),
                         gl_paths_name);

}  // namespace
