// Still pictures opened through the media cache: formats against
// ImageMagick's decoding, refusals and failures, the texture a plain
// picture keeps, and the parallel loaders.
#include <wx/thread.h>

#include "kvn_cached_pic_fixture.h"
#include "media/cache/kvn_cachedpicturefolder.h"

using namespace kvn_cached_pic_test;

namespace {

TEST_F(cached_pic_test, PicturesShowWhatImageMagickDecodes) {
    struct format_case {
        const char* file;
        int tolerance;
    };
    const format_case cases[] = {
        {"alpha.png", 2},     {"photo.jpg", 3},
        {"photo.tiff", 2},    {"photo.bmp", 2},
        {"primaries.exr", 2}, {"primaries.hdr", 2},
        {"png_named.jpg", 2}, {"gr\u00fc\u00dfe_\u65e5\u672c.png", 2},  // a name beyond ASCII
    };
    for (const format_case& c : cases) {
        SCOPED_TRACE(c.file);
        const fs::path file = small_pictures() / c.file;
        kvn_cached_media* picture = open(file);
        ASSERT_NE(picture, nullptr);
        EXPECT_EQ(picture->get_media_kind(), kvn_media_kind::picture);
        const unsigned texture = draw_until_loaded(*picture);
        ASSERT_NE(texture, blacktex()) << picture->error_text;
        EXPECT_TRUE(picture->error_text.empty()) << picture->error_text;
        const kvn_test::picture got = kvn_test::read_texture(texture);
        const std::vector<unsigned char> magick = magick_rgba(file);
        ASSERT_EQ(std::size_t(got.width) * got.height * 4, magick.size());
        EXPECT_EQ(picture->get_width(), got.width);
        EXPECT_EQ(picture->get_height(), got.height);
        EXPECT_EQ(picture->get_frame_count(), 1u);
        EXPECT_EQ(picture->get_frame_duration(), 1000.0f);
        EXPECT_LE(largest_difference(got, magick, got.width, got.height), c.tolerance);
        EXPECT_NE(texture_internal_format(texture), GL_COMPRESSED_RGBA_S3TC_DXT5_EXT);
    }
}

TEST_F(cached_pic_test, PicturesOfEverySampleKindShowWhatPillowDecodes) {
    struct sample_kind_case {
        const char* file;
        int sample_bits;  // of the grey samples Pillow keeps wider than a byte
    };
    const sample_kind_case cases[] = {
        {"grey16.png", 16},   {"grey16_alpha.png", 16},   {"grey32.tiff", 32}, {"grey_float.tiff", 32},
        {"grey1.png", 1},     {"grey2.png", 2},           {"grey4.png", 4},    {"palette4.png", 4},
        {"colour16.png", 16}, {"colour16_alpha.png", 16},
    };
    if (!pillow_installed()) GTEST_SKIP() << "Pillow (python3-pil) or numpy is not installed";
    for (const sample_kind_case& c : cases) {
        SCOPED_TRACE(c.file);
        const fs::path file = sample_kind_pictures() / c.file;
        const std::vector<unsigned char> pillow = pillow_rgba(file, c.sample_bits);
        ASSERT_FALSE(pillow.empty()) << "Pillow cannot decode " << file;
        kvn_cached_media* picture = open(file);
        ASSERT_NE(picture, nullptr);
        const unsigned texture = draw_until_loaded(*picture);
        ASSERT_NE(texture, blacktex()) << picture->error_text;
        EXPECT_TRUE(picture->error_text.empty()) << picture->error_text;
        const kvn_test::picture got = kvn_test::read_texture(texture);
        ASSERT_EQ(std::size_t(got.width) * got.height * 4, pillow.size());
        // One level: 16-bit colour keeps its high byte where the grey kinds round.
        EXPECT_LE(largest_difference(got, pillow, got.width, got.height), 1);
    }
}

TEST_F(cached_pic_test, RefusedAndBrokenPicturesReportAndShowBlack) {
    // Refused while opening: no media, the reason reported.
    EXPECT_EQ(open(small_pictures() / "missing.png"), nullptr);
    EXPECT_TRUE(logged_text("ME009: File does not exist"));
    (*config)->set_bool("/media/images/", "open", false);
    EXPECT_EQ(open(small_pictures() / "alpha.png"), nullptr);
    EXPECT_TRUE(logged_text("do not open pics by prefs"));
    (*config)->set_bool("/media/images/", "open", true);

    // Failing in the loader: the media stays open, shows black and keeps
    // the reason; nothing is allocated for a picture no texture can hold.
    struct broken_case {
        const char* file;
        const char* error;
    };
    const broken_case cases[] = {
        {"text.png", "cannot open image format "},
        {"too_wide.png", "larger than the largest texture"},
    };
    for (const broken_case& c : cases) {
        SCOPED_TRACE(c.file);
        const std::int64_t pool_bytes = pooled_texture_bytes();
        kvn_cached_media* picture = open(small_pictures() / c.file);
        ASSERT_NE(picture, nullptr);
        EXPECT_EQ(draw_until_loaded(*picture), blacktex());
        EXPECT_NE(picture->error_text.Find(c.error), wxNOT_FOUND) << picture->error_text;
        EXPECT_TRUE(logged_text(c.error));
        EXPECT_EQ(picture->get_width(), 1);
        EXPECT_EQ(pooled_texture_bytes(), pool_bytes);
    }
}

TEST_F(cached_pic_test, PlainPictureKeepsItsTextureUntilTheMediaGoes) {
    const fs::path file = small_pictures() / "alpha.png";
    kvn_cached_media* picture = open(file);
    ASSERT_NE(picture, nullptr);
    // The per-frame update gives the media its size, undrawn.
    for (int poll = 0; poll < 3000 && picture->get_width() == 1; ++poll) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        cache->update();
    }
    EXPECT_EQ(picture->get_width(), 64);
    EXPECT_EQ(picture->get_height(), 48);
    const unsigned texture = draw(*picture);
    ASSERT_NE(texture, blacktex());
    // Kept over the per-frame return of one-frame textures.
    cache->update();
    EXPECT_EQ(draw(*picture), texture);
    EXPECT_LE(largest_difference(kvn_test::read_texture(texture), magick_rgba(file), 64, 48), 2);

    // A reload replaces the media: the old one's texture is free again
    // before the new one draws.
    ASSERT_NE(cache->reload_media(wxString::FromUTF8(file.string())), picture);
    GLuint again = acquire_pooled_texture(64, 48, kvn_texture_usage::kept, kvn_texture_kind::uncompressed, GL_RGBA8);
    EXPECT_EQ(again, texture);
    release_pooled_texture(again);
}

TEST_F(cached_pic_test, SixtyFourOpeningsDecodeAtMostOnePerProcessorAtOnce) {
    const fs::path folder = fs::path(std::getenv("HOME")) / "many";
    fs::create_directories(folder);
    std::vector<kvn_cached_media*> pictures;
    kvn_cached_pic::reset_most_decodes_at_once();
    for (int i = 0; i < 64; ++i) {
        const fs::path copy = folder / ("mid_" + std::to_string(i) + ".png");
        fs::copy_file(small_pictures() / "mid.png", copy);
        pictures.push_back(open(copy));
        ASSERT_NE(pictures.back(), nullptr);
    }
    for (kvn_cached_media* picture : pictures) EXPECT_NE(draw_until_loaded(*picture), blacktex());
    EXPECT_LE(kvn_cached_pic::most_decodes_at_once(), wxThread::GetCPUCount());
    EXPECT_GE(kvn_cached_pic::most_decodes_at_once(), 1);
}

TEST_F(cached_pic_test, APictureFolderReloadCountsItsPicturesAgainWhileTheCacheThreadsHold) {
    const fs::path shots = fs::path(std::getenv("HOME")) / "shots";
    fs::create_directories(shots);
    const auto add_picture = [&](int number) {
        fs::copy_file(small_pictures() / "mid.png", shots / ("shot_000" + std::to_string(number) + ".png"));
    };
    for (int number = 1; number <= 3; ++number) add_picture(number);
    bool answer = true;
    factory.register_constructor(kvn_media_kind::picture_folder, [this, &answer] {
        return std::make_unique<kvn_cachedpicturefolder>(**config, [this, &answer](kvn_cached_media&) {
            events.push_back("question");
            return answer;
        });
    });
    factory.detect_image_sequence = [](const wxFileName&) { return true; };
    kvn_cached_media* folder = open(shots / "shot_0001.png");
    ASSERT_NE(folder, nullptr);
    ASSERT_EQ(folder->get_media_kind(), kvn_media_kind::picture_folder);
    EXPECT_EQ(folder->get_frame_count(), 3u);

    // A picture added: the reload opens the folder afresh, asks again, and
    // the old folder's queued compression work goes with it; both cache
    // threads hold from before the opening until after it.
    add_picture(4);
    events.clear();
    const wxString name = wxString::FromUTF8((shots / "shot_0001.png").string());
    kvn_cached_media* fresh = cache->reload_media(name);
    ASSERT_NE(fresh, nullptr);
    EXPECT_NE(fresh, folder);
    EXPECT_EQ(fresh->get_frame_count(), 4u);
    const kvn_media_cache_test::event_log held = {"compression pause",        "loader pause",       "question",
                                                  "compression dropped work", "compression resume", "loader resume"};
    EXPECT_EQ(events, held);

    // Cancelled on reload: the folder in use stays.
    answer = false;
    add_picture(5);
    EXPECT_EQ(cache->reload_media(name), fresh);
    EXPECT_EQ(fresh->get_frame_count(), 4u);
}

}  // namespace
