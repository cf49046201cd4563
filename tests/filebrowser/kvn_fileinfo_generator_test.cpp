// The file information made from real files: pictures, movies of several
// rates, sound only, undecodable and too short files, hidden kinds and names,
// and the record kept on disk for the next run.
#include <gtest/gtest.h>

#include <filesystem>

#include <wx/string.h>

#include "browser/kvn_fileinfo.h"
#include "browser/kvn_fileinfo_generator.h"
#include "browser/kvn_hidden_file_filter.h"
#include "foundation/files/kvn_app_folders.h"
#include "kvn_filebrowser_fixtures.h"
#include "support/kvn_scratch_config.h"

namespace {

using namespace kvn_filebrowser_test;
namespace fs = std::filesystem;

// The thumbnail's pixel at (x, y) counted from the top, as blue, green, red.
std::array<int, 3> pixel_at(const kvn_fileinfo& record, int x, int y) {
    // Rows are stored bottom up, 256 pixels of three bytes each, so y is flipped first. For (10,
    // 200) the row is 55 and the offset (55 * 256 + 10) * 3 = 42270.
    const std::size_t at = (static_cast<std::size_t>(255 - y) * 256 + static_cast<std::size_t>(x)) * 3;
    const auto& p = *record.thumbnail;
    return {p[at], p[at + 1], p[at + 2]};
}

// Takes the channels in stored order, blue first, so a colour written as #2040C0 is passed as
// 0xC0, 0x40, 0x20.
void expect_near_colour(const std::array<int, 3>& bgr, int b, int g, int r, int tolerance) {
    EXPECT_NEAR(b, bgr[0], tolerance);
    EXPECT_NEAR(g, bgr[1], tolerance);
    EXPECT_NEAR(r, bgr[2], tolerance);
}

// The filter is passed to the generator's constructor, so it has to stay declared before it.
class FileinfoGeneration : public ::testing::Test {
protected:
    kvn_hidden_file_filter filter{std::vector<std::string>{"swf", "db", "c", "txt", "kvnkeystone2"},
                                  std::vector<std::string>{".DS_Store", "Thumbs.db"}};
    kvn_fileinfo_generator generator{filter};
    temp_folder folder;

    // A wrong result is reported without ending the test, and the record is returned either way,
    // so callers can go on to inspect a refused file too.
    kvn_fileinfo generated(const std::string& path, bool expected = true) {
        kvn_fileinfo record;
        EXPECT_EQ(expected, generator.generate_fileinfo(record, path)) << path;
        return record;
    }
};

TEST_F(FileinfoGeneration, APictureGivesItsSizeOneFrameItsExtensionAndAStretchedThumbnail) {
    const std::string picture = folder / "wide.png";
    // One solid colour over a 16:9 picture: stretched to the square thumbnail it has no borders,
    // and any pixel can be compared.
    make_picture(picture, "#2040C0", "1920x1080");
    const kvn_fileinfo record = generated(picture);
    EXPECT_TRUE(record.valid);
    EXPECT_FALSE(record.from_disk);
    EXPECT_EQ(1920u, record.width);
    EXPECT_EQ(1080u, record.height);
    // A still counts as one frame at a rate of one, and its file extension takes the place of a
    // codec name.
    EXPECT_EQ(1u, record.frame_rate);
    EXPECT_EQ(1u, record.frame_count);
    EXPECT_EQ("png", record.video_codec);
    EXPECT_EQ("", record.audio_codec);
    EXPECT_EQ(5014u, record.version);
    EXPECT_EQ(get_thumbnail_path(wxString::FromUTF8(picture)).utf8_string(), record.thumbnail_path);
    EXPECT_NE(std::string::npos, record.thumbnail_path.find("fileinfo_cache"));
    ASSERT_TRUE(record.thumbnail);
    // 256 x 256 pixels of three bytes are 196608 bytes. The check is fatal because the pixel
    // lookup below indexes into the buffer.
    ASSERT_EQ(196608u, record.thumbnail->size());
    expect_near_colour(pixel_at(record, 128, 128), 0xC0, 0x40, 0x20, 2);
    EXPECT_FALSE(record.size_text.empty());
}

TEST_F(FileinfoGeneration, MoviesGiveTheirTruncatedRateFrameCountCodecAndAFrameAsThumbnail) {
    struct movie_case {
        const char* rate;
        const char* seconds;
        std::uint64_t frame_rate;
        std::uint64_t frame_count;
    };
    // Ten seconds at 29.97 frames a second are 300 whole frames, 10.01 s:
    // the rate is truncated to 29, the count (10.01 s x 29.97) stays 300.
    for (const movie_case& c : {movie_case{"30000/1001", "10", 29, 300}, movie_case{"25", "2", 25, 50}}) {
        SCOPED_TRACE(c.rate);
        // The length in the name keeps the two movies in separate files, movie_10.avi and
        // movie_2.avi.
        const std::string movie = folder / (std::string("movie_") + c.seconds + ".avi");
        make_colour_movie(movie, "0x30A050", c.rate, c.seconds);
        const kvn_fileinfo record = generated(movie);
        EXPECT_EQ(64u, record.width);
        EXPECT_EQ(36u, record.height);
        EXPECT_EQ(c.frame_rate, record.frame_rate);
        EXPECT_EQ(c.frame_count, record.frame_count);
        EXPECT_EQ("mpeg4", record.video_codec);
        ASSERT_TRUE(record.thumbnail);
        // MPEG-4 is lossy and works in another colour space, hence a wider tolerance than the 2
        // allowed for the PNG. The colour 0x30A050 has blue 0x50.
        expect_near_colour(pixel_at(record, 10, 200), 0x50, 0xA0, 0x30, 10);
    }
}

TEST_F(FileinfoGeneration, SoundOnlyGivesAValidRecordWithoutThumbnailAlsoFromDisk) {
    const std::string sound = folder / "tone.wav";
    make_sound(sound);
    const kvn_fileinfo record = generated(sound);
    EXPECT_TRUE(record.valid);
    EXPECT_EQ("pcm_s16le", record.audio_codec);
    EXPECT_EQ("", record.video_codec);
    EXPECT_EQ(0u, record.width);
    // Missing pixels do not make the record invalid; readers have to test the thumbnail
    // separately.
    EXPECT_FALSE(record.thumbnail);
    ASSERT_TRUE(record.save());

    // A second generator has no memory of the first one's work, so it stands for the next program
    // run and must find the record through the file that save() wrote.
    kvn_fileinfo_generator next_run{filter};
    kvn_fileinfo again;
    ASSERT_TRUE(next_run.generate_fileinfo(again, sound));
    EXPECT_TRUE(again.from_disk);
    EXPECT_EQ("pcm_s16le", again.audio_codec);
    EXPECT_FALSE(again.thumbnail);
    // The record is written at get_thumbnail_path's location, not next to the sound, so the test
    // removes it itself.
    fs::remove(record.thumbnail_path);
}

TEST_F(FileinfoGeneration, ARecordOnDiskIsReadInsteadOfDecodingAgain) {
    const std::string picture = folder / "square.jpg";
    make_picture(picture, "#FF0000", "64x64");
    const kvn_fileinfo record = generated(picture);
    ASSERT_TRUE(record.save());
    kvn_fileinfo_generator next_run{filter};
    kvn_fileinfo again;
    ASSERT_TRUE(next_run.generate_fileinfo(again, picture));
    EXPECT_TRUE(again.from_disk);
    EXPECT_EQ("jpg", again.video_codec);
    ASSERT_TRUE(again.thumbnail);
    // JPEG decoding is lossy, but both sides come from the same decode, one of them by way of the
    // disk, so the bytes must match exactly.
    EXPECT_EQ(*record.thumbnail, *again.thumbnail);
    fs::remove(record.thumbnail_path);
}

TEST_F(FileinfoGeneration, AnUndecodableFileStillGetsItsSizeText) {
    const std::string junk = folder / "junk.mov";
    write_bytes(junk, std::string(3000, 'j'));
    const kvn_fileinfo record = generated(junk);
    // Being undecodable is not a failure here: the record is valid, with zero sizes and no pixels,
    // and the entry can still show how large the file is.
    EXPECT_TRUE(record.valid);
    EXPECT_EQ(0u, record.width);
    EXPECT_FALSE(record.thumbnail);
    // 3000 / 1024 is about 2.93, shown with one decimal.
    EXPECT_EQ("2.9 KB", record.size_text);
}

TEST_F(FileinfoGeneration, AMovieTooShortForTheSeekFailsAndIsNotTriedAgain) {
    const std::string movie = folder / "short.avi";
    // 0.12 seconds at 25 frames a second is just three frames.
    make_colour_movie(movie, "red", "25", "0.12");
    generated(movie, false);
    EXPECT_TRUE(generator.has_failed(movie));
    // The second attempt starts from a fresh record, so valid staying false shows that the refusal
    // left it untouched in that respect.
    kvn_fileinfo again;
    EXPECT_FALSE(generator.generate_fileinfo(again, movie));
    EXPECT_FALSE(again.valid);
}

TEST_F(FileinfoGeneration, HiddenKindsAndNamesCompareExactly) {
    // Case matters, so NOTES.TXT stays visible. What counts is the part after the last dot:
    // archive.c.gz is judged by gz although c is on the list, and a file named just txt has no
    // extension at all.
    const struct {
        const char* name;
        bool hidden;
    } cases[] = {{"notes.txt", true}, {"NOTES.TXT", false},     {".DS_Store", true},
                 {"Thumbs.db", true}, {"movie.SWF", false},     {"movie.swf", true},
                 {"txt", false},      {"a.kvnkeystone2", true}, {"archive.c.gz", false}};
    for (const auto& c : cases)
        EXPECT_EQ(c.hidden, filter.is_hidden_file("/some/folder/" + std::string(c.name))) << c.name;

    const std::string notes = folder / "notes.txt";
    // The file exists and can be read, so the refusal below is due to its kind and not to a
    // missing file.
    write_bytes(notes, "hello");
    generated(notes, false);
    EXPECT_TRUE(generator.has_failed(notes) ||
                !fs::exists(get_thumbnail_path(wxString::FromUTF8(notes)).utf8_string()));
}

TEST_F(FileinfoGeneration, AMissingFileIsNoFailure) {
    kvn_fileinfo record;
    EXPECT_FALSE(generator.generate_fileinfo(record, folder / "absent.mov"));
    // Unlike the movie that was too short, a path with no file behind it is not remembered as
    // failed.
    EXPECT_FALSE(generator.has_failed(folder / "absent.mov"));
}

TEST(HiddenFileFilter, ReadsItsListsFromTheSettings) {
    kvn_test::scratch_config config;
    // Entries are separated by slashes, and the empty parts at the ends and between the doubled
    // slashes must not keep mov from being recognised.
    config->set_string("/filebrowser/", "config_forbidden_extensions", "/mov//png/");
    config->set_string("/filebrowser/", "config_forbidden_filenames", "keep.me");
    const kvn_hidden_file_filter filter(*config);
    EXPECT_TRUE(filter.is_hidden_file("/a/clip.mov"));
    EXPECT_TRUE(filter.is_hidden_file("/a/keep.me"));
    // The fixture above hides txt, but these settings do not list it, so the lists in force are
    // the ones read from the configuration.
    EXPECT_FALSE(filter.is_hidden_file("/a/notes.txt"));
}

}  // namespace
