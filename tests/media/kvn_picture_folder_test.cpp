// The picture folder media: opening a numbered sequence (order, size,
// frame rate, chunk times and every failure with its text) and its frames
// decoded into the frame store and uploaded for a clip, compared with what
// ImageMagick reads from the same files.
#include <GL/glew.h>
#include <gtest/gtest.h>

#include <wx/filename.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "foundation/config/kvn_config.h"
#include "foundation/gl/kvn_gl_shadow.h"
#include "foundation/system/kvn_shell_state.h"
#include "media/cache/kvn_cachedmediaframe.h"
#include "media/cache/kvn_cachedpicturefolder.h"
#include "media/textures/kvn_texture_pool.h"
#include "media/textures/kvn_texture_pool_store.h"
#include "support/kvn_scratch_config.h"
#include "support/kvn_test_env.h"
#include "support/kvn_test_gl.h"
#include "support/kvn_test_pixels.h"

namespace fs = std::filesystem;

namespace {

using bytes = std::vector<unsigned char>;

// Each test works with its own window, home folder, configuration and picture files. Tests draw
// pictures into folder(), open one of them through open() and read the frames back with
// stored_frame() or as a texture.
class PictureFolder : public ::testing::Test {
protected:
    // The missing display is checked first because it only skips the test, while a missing
    // ImageMagick fails it. GoogleTest calls TearDown even after a skip or failure here, so the
    // resets there meet members that are still empty.
    void SetUp() override {
        if (!kvn_test::require_gui()) GTEST_SKIP() << "no display";
        if (std::system("command -v convert >/dev/null 2>&1") != 0) FAIL() << "ImageMagick is missing";
        window = std::make_unique<kvn_test::gl_window>(64, 64);
        ASSERT_TRUE(window->ok()) << "no GL 3.2 compatibility context";
        // The shadow is reached through a global function and outlives the window, so it starts
        // from its defaults again with each new GL context.
        gl_shadow() = kvn_gl_shadow{};
        pool_registration.emplace(store);
        home = std::make_unique<kvn_test::temp_home>();
        config = std::make_unique<kvn_test::scratch_config>();
        fs::create_directories(folder());
    }
    void TearDown() override {
        // The media goes first, while the pool is still registered and the GL window exists; the
        // window itself is destroyed only with the fixture.
        media.reset();
        clear_texture_pool();
        pool_registration.reset();
        config.reset();
    }

    fs::path folder() const { return home->root() / "shots"; }
    wxString path_of(const std::string& name) const { return wxString::FromUTF8((folder() / name).string()); }
    // A picture drawn by ImageMagick: "convert <arguments> <name>".
    void draw(const std::string& arguments, const std::string& name) const {
        // Only the file path is quoted here. The arguments reach the shell as they are, so callers
        // quote what it would split, as in 'point 1,1'.
        const std::string command = "convert " + arguments + " '" + (folder() / name).string() + "'";
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
    }
    // ImageMagick's reading of a picture at width x height: RGBA, top row first.
    bytes magick_rgba(const std::string& name) const {
        // Every call overwrites the same raw file; the bytes are copied into the result before
        // returning, so earlier results stay valid. The raw format has no header: an 8 x 6 picture
        // gives exactly 192 bytes.
        const fs::path raw = home->root() / "magick.rgba";
        const std::string command = "convert '" + (folder() / name).string() + "' -depth 8 rgba:'" + raw.string() + "'";
        EXPECT_EQ(std::system(command.c_str()), 0) << command;
        const std::string read = kvn_test::read_file(raw);
        return bytes(read.begin(), read.end());
    }

    // Replaces the media of an earlier call, so a reference returned before is dangling
    // afterwards. The media is returned even when opening fails, which lets tests read its
    // error_text.
    kvn_cachedpicturefolder& open(const std::string& name, bool expect_open = true) {
        media = std::make_unique<kvn_cachedpicturefolder>(**config, [this](kvn_cached_media& asked) {
            // The callback looks at the media member only when it is called; by the time
            // openVerifyInit runs, the member already holds the new object.
            ++questions;
            EXPECT_EQ(&asked, media.get());
            return question_answer;
        });
        EXPECT_EQ(media->openVerifyInit(path_of(name)), expect_open) << media->error_text;
        return *media;
    }

    // The frame's stored bytes (bottom-up B, G, R, A rows).
    bytes stored_frame(unsigned index) {
        // The record is used without a null check, so the index must belong to a frame of the
        // opened sequence.
        kvn_cachedmediaframe* record = media->get_cached_frame(index);
        bytes stored(static_cast<size_t>(record->get_size()));
        record->decompress_into(stored.data(), stored.size());
        return stored;
    }

    std::unique_ptr<kvn_test::gl_window> window;
    // Declared before the registration made from it, so that the registration is destroyed first.
    kvn_texture_pool_store store;
    std::optional<kvn_texture_pool_registration> pool_registration;
    std::unique_ptr<kvn_test::temp_home> home;
    std::unique_ptr<kvn_test::scratch_config> config;
    std::unique_ptr<kvn_cachedpicturefolder> media;
    // What the media is told when it asks during opening; false makes the opening end with "User
    // Canceled".
    bool question_answer = true;
    // Counts over the whole test; open() does not set it back.
    int questions = 0;
};

// Stored B, G, R, A bottom-up rows against ImageMagick's R, G, B, A
// top-down rows.
::testing::AssertionResult matches_magick(const bytes& stored, const bytes& magick, int width, int height,
                                          int tolerance) {
    // The sizes are compared first because the loops index both buffers without further checks.
    if (stored.size() != magick.size() || stored.size() != static_cast<size_t>(width * height * 4))
        return ::testing::AssertionFailure() << "sizes " << stored.size() << " and " << magick.size();
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // Flips the row: in an 8 x 6 picture the top left pixel is at byte 0 of ImageMagick's
            // data and at (5 * 8 + 0) * 4 = 160 of the stored frame.
            const size_t s = static_cast<size_t>(((height - 1 - y) * width + x) * 4);
            const size_t m = static_cast<size_t>((y * width + x) * 4);
            const kvn_test::rgba got{stored[s + 2], stored[s + 1], stored[s], stored[s + 3]};
            const kvn_test::rgba want{magick[m], magick[m + 1], magick[m + 2], magick[m + 3]};
            const ::testing::AssertionResult near = kvn_test::near_rgba(got, want, tolerance);
            if (!near)
                return ::testing::AssertionFailure() << near.message() << " at (" << x << ", " << y << ") from the top";
        }
    }
    return ::testing::AssertionSuccess();
}

TEST_F(PictureFolder, FramesInNameOrderScaledToTheFirstPicture) {
    draw("-size 8x6 gradient:red-blue", "A_0009.PNG");  // upper case sorts first: frame 0
    draw("-size 4x3 xc:'#00ff00'", "a_0001.png");       // scaled up to 8 x 6
    // The black point lies off centre, so a frame that is flipped or mirrored does not match.
    draw("-size 8x6 xc:white -fill black -draw 'point 1,1'", "a_0003.png");
    // The name fits the sequence, so the file counts as the fourth frame although its content
    // cannot be decoded.
    kvn_test::write_file(folder() / "a_0004.png", "no picture");

    // Opening from the third file still yields the whole sequence, and the question is asked just
    // once.
    kvn_cachedpicturefolder& opened = open("a_0003.png");
    EXPECT_EQ(questions, 1);
    EXPECT_EQ(opened.get_media_kind(), 0);
    EXPECT_EQ(opened.get_frame_count(), 4u);
    EXPECT_EQ(opened.get_width(), 8);
    EXPECT_EQ(opened.get_height(), 6);
    EXPECT_FLOAT_EQ(opened.get_frame_duration(), 40.0f);
    EXPECT_TRUE(opened.has_alpha());
    EXPECT_TRUE(opened.supports_slow_motion_shader());
    ASSERT_EQ(opened.get_picture_files().size(), 4u);
    EXPECT_EQ(opened.get_picture_files()[0], path_of("A_0009.PNG"));
    EXPECT_EQ(opened.get_picture_files()[2], path_of("a_0003.png"));

    for (unsigned frame = 0; frame < 4; ++frame) opened.prepare_frame(static_cast<int>(frame), 4);
    EXPECT_EQ(opened.get_cached_frame(0)->get_format(), 0x80E1);
    EXPECT_EQ(opened.get_cached_frame(0)->get_size(), 8u * 6u * 4u);
    EXPECT_TRUE(matches_magick(stored_frame(0), magick_rgba("A_0009.PNG"), 8, 6, 2));
    EXPECT_TRUE(matches_magick(stored_frame(2), magick_rgba("a_0003.png"), 8, 6, 2));
    const bytes scaled = stored_frame(1);
    // One flat colour needs no row flip, so the pixels are checked in stored order, with blue and
    // red swapped back.
    for (size_t at = 0; at < scaled.size(); at += 4)
        ASSERT_TRUE(
            kvn_test::near_rgba({scaled[at + 2], scaled[at + 1], scaled[at], scaled[at + 3]}, {0, 255, 0, 255}, 2))
            << "byte " << at;
    // A picture that does not decode leaves its frame empty; so does an
    // index past the end.
    EXPECT_EQ(opened.get_cached_frame(3)->get_format(), 0);
    // With four frames, 4 is the first index past the end and -1 lies before the start; the calls
    // only have to return.
    opened.prepare_frame(4, 4);
    opened.prepare_frame(-1, 4);
}

TEST_F(PictureFolder, FloatPicturesBecomeEightBitFrames) {
    // +append puts the four 2 x 2 squares side by side, hence the 8 x 2 size below. Their channels
    // are either zero or full, values that a gamma curve leaves unchanged.
    for (const char* name : {"e_0001.exr", "e_0002.exr", "e_0003.exr"})
        draw("-size 2x2 xc:red xc:lime xc:blue xc:white +append", name);
    kvn_cachedpicturefolder& opened = open("e_0002.exr");
    opened.prepare_frame(0, 4);
    ASSERT_EQ(opened.get_cached_frame(0)->get_format(), 0x80E1);
    EXPECT_TRUE(matches_magick(stored_frame(0), magick_rgba("e_0001.exr"), 8, 2, 2));
}

TEST_F(PictureFolder, FrameDecodedWhenDrawnReachesTheClipsTexture) {
    draw("-size 8x6 gradient:yellow-navy", "b_0001.png");
    draw("-size 8x6 xc:red", "b_0002.png");
    draw("-size 8x6 xc:blue", "b_0003.png");
    kvn_cachedpicturefolder& opened = open("b_0001.png");
    // No prepare_frame call comes before this: loading the frame has to decode it too. Since 0
    // goes in, a call that left the variable untouched would fail the check for a nonzero texture.
    unsigned texture = 0;  // frame 0 in, its texture out
    opened.loadFrameIntoTexture(texture, {}, 0);
    ASSERT_NE(texture, 0u);
    EXPECT_EQ(opened.get_cached_frame(0)->get_format(), 0x80E1);
    // The texture's first row is the stored first row: the picture's bottom.
    const bytes read = kvn_test::read_texture(texture, 8, 6, GL_BGRA);
    // The texture is read as B, G, R, A from the bottom row up, the layout of a stored frame, so
    // the same comparison serves.
    EXPECT_TRUE(matches_magick(read, magick_rgba("b_0001.png"), 8, 6, 2));
}

TEST_F(PictureFolder, OpeningFailuresAndFrameRates) {
    draw("-size 4x4 xc:red", "logo.png");
    draw("-size 4x4 xc:red", "c_0001.png");
    draw("-size 4x4 xc:red", "c_0002.png");
    kvn_test::write_file(folder() / "t_0001.png", "text, not a picture");
    kvn_test::write_file(folder() / "u_0001.kvnunknown", "");

    struct failure_case {
        std::string name;
        std::string error;
    };
    const failure_case failures[] = {
        {"logo.png", "Fileslist is empty for: " + (folder() / "logo.png").string()},
        {"t_0001.png", "cannot open pic"},
        {"u_0001.kvnunknown", "do not know image format, fif == FIF_UNKNOWN"},
    };
    for (const failure_case& c : failures) {
        open(c.name, false);
        EXPECT_EQ(media->error_text, c.error) << c.name;
    }

    question_answer = false;
    EXPECT_EQ(open("c_0002.png", false).error_text, "User Canceled");
    // The frame rate cases below need the question answered with yes again.
    question_answer = true;

    // The setting is a choice number, not a rate: 3 gives 60 frames a second (about 16.67 ms
    // each), 5 gives 100 (10 ms), and 6 is refused.
    const std::pair<int, std::optional<float>> rates[] = {{3, 1000.0f / 60.0f}, {5, 10.0f}, {6, std::nullopt}};
    for (const auto& [choice, duration] : rates) {
        (*config)->set(kvn_settings::compression_framespersecond, choice);
        // The setting is changed before opening, and each choice gets a newly opened media.
        kvn_cachedpicturefolder& opened = open("c_0001.png", duration.has_value());
        if (duration)
            EXPECT_FLOAT_EQ(opened.get_frame_duration(), *duration) << choice;
        else
            EXPECT_EQ(opened.error_text, "Wrong FPS") << choice;
    }
}

TEST_F(PictureFolder, ChunkTimeIsTheNewestPictureOfItsFiftyFrames) {
    draw("-size 2x2 xc:red", "d_0000.png");
    // A day back keeps all the times set below in the past, even the one moved on by 1000 seconds.
    const auto base = fs::last_write_time(folder() / "d_0000.png") - std::chrono::hours(24);
    char name[32];
    for (int frame = 0; frame < 150; ++frame) {
        std::snprintf(name, sizeof name, "d_%04d.png", frame);
        // Frame 0 is the source and already exists; copy_file throws when its target is there.
        if (frame > 0) fs::copy_file(folder() / "d_0000.png", folder() / name);
        // Frame 120 is the newest of its chunk, though not its last.
        const auto offset = std::chrono::seconds(frame == 120 ? 1000 : frame);
        // Set after the copying, so that the time given here is the one that stays.
        fs::last_write_time(folder() / name, base + offset);
    }
    kvn_cachedpicturefolder& opened = open("d_0007.png");
    const auto seconds_of = [&](unsigned frame) {
        return static_cast<long long>(opened.get_cache_chunk(frame).GetTicks());
    };
    // The time each picture carries, as the program reads it.
    const auto time_of = [&](int frame) {
        // Reuses the name buffer of the loop above. Both sides of the comparisons are wx ticks in
        // whole seconds, so no file clock has to be converted.
        std::snprintf(name, sizeof name, "d_%04d.png", frame);
        return static_cast<long long>(wxFileName(path_of(name)).GetModificationTime().GetTicks());
    };
    EXPECT_EQ(seconds_of(0), time_of(49));
    EXPECT_EQ(seconds_of(49), time_of(49));
    EXPECT_EQ(seconds_of(50), time_of(99));
    // Frames 100 to 149 form the third chunk; frame 120 carries offset 1000 and beats frame 149
    // with its 149.
    EXPECT_EQ(seconds_of(149), time_of(120));
    EXPECT_EQ(seconds_of(120), time_of(120));
    // The 150 pictures fill three chunks; frame 200 would lie in a fifth, which has no pictures
    // and answers 0.
    EXPECT_EQ(seconds_of(200), 0);
}

}  // namespace
