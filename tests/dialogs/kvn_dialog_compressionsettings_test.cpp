// "Compress To Hardware": the time estimate per quality, the chunks a
// folder still needs, and the answers that queue them or give the open up.
#include <gtest/gtest.h>

#include <wx/radiobox.h>
#include <wx/slider.h>

#include <filesystem>
#include <fstream>

#include "dialogs/kvn_answering_dialogs.h"
#include "dialogs/kvn_dialog_compressionsettings.h"
#include "media/kvn_media_base_fake.h"

using kvn_test::answering_dialogs;

namespace {

// A picture folder with chosen size and frame count but no real pictures. Its one settable time
// stands for the newest source picture of every chunk, which lets a test make chunks outdated at
// will.
class compset_folder : public kvn_test::media_base_fake {
public:
    compset_folder(kvn_config& config, const std::filesystem::path& file, int w, int h, unsigned frames)
        : media_base_fake(config, kvn_media_kind::picture_folder) {
        set_filename(wxFileName(wxString::FromUTF8(file.string())));
        kvn_cached_media::setup_frames(w, h, frames, 40.0f, true);
    }
    wxDateTime get_cache_chunk(unsigned) override { return newest; }
    // Starts at the epoch, so chunk files written during a test are newer than their source.
    wxDateTime newest = wxDateTime(static_cast<time_t>(0));
};

class CompressionSettings : public kvn_test::media_base_test {
protected:
    // Without a display the test is skipped before the base class sets anything up.
    void SetUp() override {
        if (!kvn_test::require_gui()) GTEST_SKIP() << "no display";
        media_base_test::SetUp();
    }
    std::filesystem::path picture() const { return home.root() / "shot_0000.png"; }
    std::vector<std::pair<kvn_cached_media*, std::int32_t>> queued;
    // Stands in for the real compression queue: it records the medium and the chunk's first frame
    // instead of compressing anything.
    kvn_dialog_compressionsettings::chunk_queue queue = [this](kvn_cached_media& media, std::int32_t frame) {
        queued.emplace_back(&media, frame);
    };
};

}  // namespace

TEST(CompressionSettingsEstimate, TimesAndNamesPerQuality) {
    // The last row has four times the pixels of the third and takes four times as long: 05:37:30
    // is 20250 seconds, a quarter of it 5062.5, shown without the half second as 01:24:22.
    const struct {
        int w, h, quality;
        const char* text;
        const char* name;
    } rows[] = {
        {1920, 1080, 0, "00:06:35", "Very Fast"}, {1920, 1080, 1, "00:18:00", "Fast"},
        {1920, 1080, 2, "01:24:22", "Excellent"}, {1920, 1080, 3, "00:01:19", "Lossless"},
        {3840, 2160, 2, "05:37:30", "Excellent"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.text);
        EXPECT_EQ(kvn_dialog_compressionsettings::estimate_text(row.w, row.h, row.quality, 1000), row.text);
        EXPECT_EQ(kvn_dialog_compressionsettings::quality_name(row.quality), row.name);
    }
}

TEST_F(CompressionSettings, ImportStoresTheChoiceAndQueuesEveryMissingChunk) {
    // Chunks begin every 50 frames, so 120 frames give the starts 0, 50 and 100, the last chunk
    // holding only 20 frames.
    compset_folder folder(**cfg, picture(), 16, 16, 120);
    answering_dialogs dialogs([](wxDialog& shown) {
        auto& dialog = dynamic_cast<kvn_dialog_compressionsettings&>(shown);
        EXPECT_EQ(dialog.GetTitle(), "Compress To Hardware");
        EXPECT_EQ(dialog.file_text()->GetLabel(), "shot_0000.png");
        // The controls are set as a user would set them; the stored settings checked below must
        // come from here.
        dialog.quality_slider()->SetValue(3);
        dialog.rate_box()->SetSelection(3);
        return wxID_OK;
    });
    EXPECT_TRUE(kvn_dialog_compressionsettings::check_folder_cache(folder, dialogs, **cfg, queue));
    EXPECT_EQ(queued,
              (std::vector<std::pair<kvn_cached_media*, std::int32_t>>{{&folder, 0}, {&folder, 50}, {&folder, 100}}));
    EXPECT_EQ((*cfg)->get(kvn_settings::compression_quality), 3);
    EXPECT_EQ((*cfg)->get(kvn_settings::compression_framespersecond), 3);
    EXPECT_TRUE(folder.is_stored_without_dxt());
}

TEST_F(CompressionSettings, UpToDateFoldersAreNotAskedAndCancelGivesTheOpenUp) {
    compset_folder folder(**cfg, picture(), 16, 16, 60);
    // Without an action every program dialog is answered with Cancel.
    answering_dialogs cancelling;
    EXPECT_FALSE(kvn_dialog_compressionsettings::check_folder_cache(folder, cancelling, **cfg, queue));
    EXPECT_EQ(cancelling.dialogs_shown, 1);
    EXPECT_TRUE(queued.empty());

    // Creates the two chunk files that 60 frames need, "__0.kvc" and "__50.kvc", beside the
    // pictures. One byte is enough, since the files' presence and time decide here.
    for (const int first : {0, 50}) {
        wxFileName name = folder.get_source_filename();
        name.SetName(wxString::Format("__%i", first));
        name.SetExt("kvc");
        std::ofstream(name.GetFullPath().utf8_string()) << "x";
    }
    EXPECT_TRUE(kvn_dialog_compressionsettings::chunks_to_compress(folder).empty());
    // Moves the source time an hour ahead, later than both files, so the same chunks count as
    // outdated again.
    folder.newest = wxDateTime::Now() + wxTimeSpan::Hours(1);
    EXPECT_EQ(kvn_dialog_compressionsettings::chunks_to_compress(folder), (std::vector<std::int32_t>{0, 50}));
}

TEST_F(CompressionSettings, SizesThatDoNotSuitTheQualityAreRefused) {
    // Both sides leave a remainder of 2 when divided by 4, unlike the 16 by 16 folders of the
    // other tests.
    compset_folder folder(**cfg, picture(), 1022, 766, 10);
    answering_dialogs dialogs([](wxDialog&) { return wxID_OK; });
    (*cfg)->set(kvn_settings::compression_quality, 0);
    // The dialog is answered with OK, and still the open is given up: the size message appears and
    // nothing is queued.
    EXPECT_FALSE(kvn_dialog_compressionsettings::check_folder_cache(folder, dialogs, **cfg, queue));
    ASSERT_EQ(dialogs.boxes().size(), 1u);
    EXPECT_EQ(dialogs.boxes()[0].caption, "Wrong media size");
    EXPECT_TRUE(queued.empty());
}
