// The media base's names: the media's name, the frame-cache folder beside
// the media with a refused /filecache/ relpath, and the per-file codec
// preference with its settings key.
#include <filesystem>
#include <string>

#include "foundation/config/kvn_config.h"
#include "kvn_media_base_fake.h"

using kvn_test::media_base_fake;
namespace fs = std::filesystem;

namespace {

// Checks the paths and keys a media derives from its file name, using static lookups on
// kvn_cached_media and opened fakes against a scratch folder tree. SetUp adds shows/loop under the
// test's home once the base has made the configuration store. media_path places a bare name there,
// and cache_path_of passes that path to get_cache_folder. The store lasts for the whole test, so a
// relpath set through set_relpath stays in force until the next call replaces it.
class MediaBaseFiles : public kvn_test::media_base_test {
protected:
    void SetUp() override {
        // The override replaces the base's SetUp, so it is called by hand; without it cfg stays
        // null and the **cfg in the tests has nothing to reach.
        media_base_test::SetUp();
        shows = home.root() / "shows" / "loop";
        fs::create_directories(shows);
    }

    wxString media_path(const std::string& name) const { return wxString::FromUTF8((shows / name).string()); }
    std::string cache_path_of(const std::string& name) const {
        return kvn_cached_media::get_cache_folder(**cfg, wxFileName(media_path(name)), 0).GetFullPath().utf8_string();
    }
    void set_relpath(const std::string& value) { (*cfg)->set_string("/filecache/", "relpath", value); }

    fs::path shows;
};

}  // namespace

TEST_F(MediaBaseFiles, NameIsTheFileNameWithItsExtension) {
    media_base_fake media{**cfg};
    ASSERT_TRUE(media.openVerifyInit("/clips/intro.mov"));
    EXPECT_EQ(media.get_name(), "intro.mov");
    EXPECT_EQ(media.get_display_name(), "intro.mov");
    EXPECT_EQ(media.copy_media_info().GetFullPath(), "/clips/intro.mov");
    // Only picture folders get a cache folder.
    EXPECT_EQ(media.get_source_filename().GetFullPath(), "");
}

TEST_F(MediaBaseFiles, CacheFolderLiesBesideTheMedia) {
    const std::string base = shows.string() + "/";
    // The dot is dropped but the extension stays, so img0001.png gives img0001png and an
    // img0001.tif beside it would get a folder of its own.
    EXPECT_EQ(cache_path_of("img0001.png"), base + "cache/img0001png/");
    EXPECT_EQ(cache_path_of("Bild äß.tif"), base + "cache/Bild äßtif/");
    EXPECT_EQ(cache_path_of("noextension"), base + "cache/noextension/");

    set_relpath("frames/sub");
    EXPECT_EQ(cache_path_of("img0001.png"), base + "frames/sub/img0001png/");
    // A trailing slash must give the same path as the line before, with no doubled separator.
    set_relpath("frames/sub/");
    EXPECT_EQ(cache_path_of("img0001.png"), base + "frames/sub/img0001png/");
    EXPECT_TRUE(info_lines_with("relpath").empty());
}

TEST_F(MediaBaseFiles, RelpathLeavingTheMediaFolderIsRefusedOnce) {
    const std::string expected = shows.string() + "/cache/img0001png/";
    // The link sits inside the media folder but leads up to the home root, so the text of the
    // relpath alone does not show that it leaves.
    fs::create_symlink(home.root(), shows / "outside");
    // The third value starts with a harmless folder and still climbs out: from loop,
    // frames/../../x ends at shows/x.
    for (const std::string refused : {"/tmp/elsewhere", "../x", "frames/../../x", "outside"}) {
        SCOPED_TRACE(refused);
        log.clear();
        set_relpath(refused);
        EXPECT_EQ(cache_path_of("img0001.png"), expected);
        EXPECT_EQ(cache_path_of("img0002.png"), shows.string() + "/cache/img0002png/");
        const auto lines = info_lines_with("relpath");
        // Two lookups for different files share one line, so the report goes by the refused value
        // and not by the media.
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_NE(lines[0].find("\"" + refused + "\""), std::string::npos) << lines[0];
    }
}

TEST_F(MediaBaseFiles, PictureFolderMakesItsCacheFolder) {
    media_base_fake sequence(**cfg, kvn_media_kind::picture_folder);
    ASSERT_TRUE(sequence.openVerifyInit(media_path("img0001.png")));
    const fs::path folder = shows / "cache" / "img0001png";
    EXPECT_TRUE(fs::is_directory(folder));
    EXPECT_EQ(sequence.get_source_filename().GetFullPath().utf8_string(), folder.string() + "/");

    // Other kinds make none.
    media_base_fake movie(**cfg, kvn_media_kind::movie);
    ASSERT_TRUE(movie.openVerifyInit(media_path("movie.mov")));
    EXPECT_FALSE(fs::exists(shows / "cache" / "moviemov"));

    // A folder that cannot be made (a file stands in the way) is not
    // reported while opening.
    const fs::path blocked = home.root() / "blocked";
    fs::create_directories(blocked);
    // A regular file named cache makes it impossible to create cache/other0001png below it,
    // whatever rights the test runs with.
    kvn_test::write_file(blocked / "cache", "not a folder");
    media_base_fake locked(**cfg, kvn_media_kind::picture_folder);
    EXPECT_TRUE(locked.openVerifyInit(wxString::FromUTF8((blocked / "other0001.png").string())));
    EXPECT_TRUE(fs::is_regular_file(blocked / "cache"));
    EXPECT_TRUE(log.texts(wxLOG_Error).empty());
}

TEST_F(MediaBaseFiles, CodecPreferenceKeyAndStoredFileName) {
    const wxFileName file(media_path("My Clip (2).mov"));
    wxString preference, key;
    // Besides filling both output strings, the lookup writes the file's full path into the
    // settings section, which is read back below.
    kvn_cached_media::get_codec_preference(**cfg, file, preference, key);

    const std::string full = file.GetFullPath().utf8_string();
    EXPECT_EQ(key.utf8_string(), sanitize_config_key(full));
    EXPECT_EQ(key.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_"), wxString::npos);
    EXPECT_EQ(preference, "unknown");
    const std::string section = "/media/mediafilesettings/" + key.utf8_string();
    EXPECT_EQ((*cfg)->get_string(section, "filename", ""), full);

    (*cfg)->set_string(section, "internal_externalcodec", "external");
    kvn_cached_media::get_codec_preference(**cfg, file, preference, key);
    EXPECT_EQ(preference, "external");
}
