// The clip model: defaults, labels, pending media, layers, copying, the
// media library without a server and what a dying clip lets go of.
#include <gtest/gtest.h>

#include "app/composition/kvn_app_clip_services.h"
#include "clips/kvn_clip_fixture.h"
#include "clips/kvn_clip_play_modes.h"
#include "foundation/gldraw/kvn_media_opener.h"
#include "support/kvn_scoped_install.h"
#include "support/kvn_test_env.h"

namespace {

using kvn_test::clip_fake_media;
using kvn_test::clip_test;

// A media cache that opens one name once the test makes it available.
class clip_fake_opener : public kvn_media_opener {
public:
    // Counts failed attempts too, so a test can see how often the clip retried. The media handed
    // out is a member of the opener, so a clip must let go of it before the opener dies.
    kvn_media_frames* open_media(const wxString& file_name, bool /*internal*/, bool /*replace*/) override {
        ++attempts;
        return available && file_name == name ? &media : nullptr;
    }
    wxString name = "live:camera";
    bool available = false;
    int attempts = 0;
    clip_fake_media media{50, 40.0f};
};

class ClipModel : public clip_test {
protected:
};

TEST_F(ClipModel, ResetGivesTheDefaults) {
    EXPECT_DOUBLE_EQ(clip->get_key_in(), 0.0);
    EXPECT_DOUBLE_EQ(clip->get_key_out(), 1.0);
    EXPECT_NEAR(clip->get_speed(), 1.0, 1e-5);
    // Modes sit at multiples of 1/7 and 0.2 is 1.4 / 7, between two of them, yet the slider must
    // name it "loop".
    EXPECT_FLOAT_EQ(clip->mode_slider().get_value(), 0.2f);
    EXPECT_TRUE(clip->is_playing());
    EXPECT_FLOAT_EQ(clip->audio_fade_slider().get_scaled_value(), 1.0f);
    EXPECT_DOUBLE_EQ(clip->get_oneshot_speed(), clip->get_speed());
    EXPECT_EQ(clip->mode_slider().get_name(), "Mode:loop");
    // The pivot's two position receivers, no "Channels" without a main frame.
    EXPECT_EQ(clip->get_child_names().size(), 17u);
    EXPECT_EQ(clip->get_media(), nullptr);

    // A changed clip comes back to the defaults.
    give_media();
    clip->set_key_in(0.3);
    clip->set_speed(-2.0f);
    // Besides the sliders, reset has to drop the media given above.
    clip->reset();
    EXPECT_DOUBLE_EQ(clip->get_key_in(), 0.0);
    EXPECT_NEAR(clip->get_speed(), 1.0, 1e-5);
    EXPECT_EQ(clip->get_media(), nullptr);
}

TEST_F(ClipModel, LabelsFormatNumbersAndFollowTheMedia) {
    // Numbers are shown with three decimals, an index padded with zeros to four digits.
    clip->set_label_number(1.5f);
    EXPECT_EQ(clip->get_label(), "1.500");
    clip->set_label_index(7);
    EXPECT_EQ(clip->get_label(), "0007");
    give_media();
    EXPECT_EQ(clip->get_label(), "fake media");
}

TEST_F(ClipModel, PendingMediaIsRetriedEachFrameUntilItOpens) {
    clip_fake_opener opener;
    // Declared after the opener so that it is destroyed first and the installed opener never
    // outlives its object.
    const kvn_scoped_install<kvn_media_opener> installed(opener);
    clip->set_pending_media("live:camera");
    EXPECT_EQ(clip->get_unloaded_media_name(), "live:camera");
    EXPECT_EQ(clip->get_label(), "live:camera");
    clip->update();
    clip->update();
    // Two updates make two attempts, so naming the pending media does not try to open it by
    // itself.
    EXPECT_EQ(opener.attempts, 2);
    EXPECT_EQ(clip->get_media(), nullptr);

    opener.available = true;
    clip->update();
    EXPECT_EQ(clip->get_media(), &opener.media);
    EXPECT_TRUE(clip->get_unloaded_media_name().empty());
    clip->update();
    // The third attempt succeeded and cleared the pending name, so the fourth update leaves the
    // count at 3.
    EXPECT_EQ(opener.attempts, 3);  // no longer retried
    // The media belongs to the local opener, while the clip lives on until TearDown.
    clip->set_media(nullptr, true);
}

TEST_F(ClipModel, LastLayerLeavingRemovesTheClipUnlessShiftIsHeld) {
    struct layer_case {
        bool shift;
        bool editor;
        int answer;
        int removals;
    };
    // Removal needs both an open editor and no Shift. The last row has no editor, so the clip
    // stays even without Shift.
    const layer_case cases[] = {{false, true, 0, 1}, {true, true, 0, 0}, {false, false, 0, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "shift " << c.shift << " editor " << c.editor);
        services.live_clip_removals = 0;
        services.editor = c.editor;
        shift_key.down = c.shift;
        auto* first = make_clip();
        auto* second = make_clip();
        // The answer is the number of layers the clip is in after the call: 1, 2, then 1 again,
        // and 0 once the last has left.
        EXPECT_EQ(clip->set_in_layer(first->self(), true), 1);
        EXPECT_EQ(clip->set_in_layer(second->self(), true), 2);
        EXPECT_EQ(clip->set_in_layer(first->self(), false), 1);
        EXPECT_EQ(services.live_clip_removals, 0);
        EXPECT_EQ(clip->set_in_layer(second->self(), false), c.answer);
        EXPECT_EQ(services.live_clip_removals, c.removals);
    }
}

TEST_F(ClipModel, CopyOfAStoppedOneshotPlaysAtTheSpeedBeforeItStopped) {
    give_media(64, 40.0f, kvn_media_kind::picture_folder);
    clip->update_play_position();
    clip->set_play_mode("oneshot");
    clip->update_play_position();
    clip->set_speed(2.0f);
    clip->set_position(0.9);
    // The folder lasts 64 * 40 = 2560 ms, so from 0.9 there are 256 ms left. At double speed 400
    // ms cover 800 ms, well past the end, and the one-shot stops with speed zero.
    frame_after(400.0);
    ASSERT_TRUE(clip->is_speed_zero());

    auto* copy = make_clip();
    copy->copy_from(*clip, false);
    EXPECT_EQ(copy->get_media(), media.get());
    // The source's current speed is zero; copying that would give a clip that never starts.
    EXPECT_NEAR(copy->get_speed(), 2.0, 1e-4);
    EXPECT_EQ(copy->get_play_mode_name(), "oneshot");
    EXPECT_NEAR(copy->get_oneshot_speed(), 1.0, 1e-4);  // its own, not copied

    // A clip in "stop" gives its keys but not its speed and mode.
    clip->set_play_mode("stop");
    auto* second = make_clip();
    second->copy_from(*clip, true);
    // A new clip's own mode is "loop", so this shows that "stop" was not taken over. The
    // remembered one-shot speed does come across here.
    EXPECT_EQ(second->get_play_mode_name(), "loop");
    EXPECT_NEAR(second->get_oneshot_speed(), 2.0, 1e-4);
    copy->set_media(nullptr, true);
    second->set_media(nullptr, true);
}

TEST_F(ClipModel, LibraryIndexWithoutAServerReportsAndLeavesNoMedia) {
    kvn_app_clip_services_impl program(**cfg);  // the program's own answers
    // Must come before make_clip, because a clip receives its services when it is constructed.
    services_in_use = &program;
    clip = make_clip();
    kvn_test::log_recorder log;
    // Gives the clip a media first, so that the null below shows the failed load dropped it.
    give_media();
    clip->load_media_from_library_index();
    EXPECT_EQ(clip->get_media(), nullptr);
    bool reported = false;
    for (const auto& record : log.records())
        reported = reported || record.text.find("IO009:No CITP Media Server open") != std::string::npos;
    EXPECT_TRUE(reported);
    destroy_clips();  // before the program's answers go
}

TEST_F(ClipModel, DyingClipReleasesMediaEffectsAndSyncQueue) {
    give_media();
    // A frame without any time passing, after which the clip counts as an active user of the
    // media.
    frame_after(0.0);
    ASSERT_EQ(media->get_active_user_count(), 1);
    // Read before the delete, since the clip can no longer be asked for its key afterwards.
    const std::string key = clip->get_sync_key();
    delete clip;
    clip = nullptr;
    EXPECT_EQ(media->get_active_user_count(), 0);
    EXPECT_TRUE(media->get_users().empty());
    EXPECT_EQ(services.effect_drops, 1);
    EXPECT_EQ(services.removed_sync_keys, std::vector<std::string>{key});
}

TEST_F(ClipModel, PlayModeNamesAndValues) {
    EXPECT_FLOAT_EQ(play_mode_to_value("bounce"), 3.0f / 7.0f);
    EXPECT_FLOAT_EQ(play_mode_to_value("stop"), 0.0f);
    // An unknown name gives the same 0 as "stop".
    EXPECT_FLOAT_EQ(play_mode_to_value("nonsense"), 0.0f);
    // The whole text is matched, including the part after ### that ImGui hides. Both modes
    // therefore show as "stop" but keep different values, 0 and 6/7.
    EXPECT_FLOAT_EQ(play_mode_to_value("stop###end"), 6.0f / 7.0f);
}

}  // namespace
