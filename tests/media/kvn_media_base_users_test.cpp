// The clips that use a media: the users set (mark_user), the active users
// (set_user_active with its count report), a clip taking and leaving media,
// and a dying clip leaving both sets clean.
#include <memory>
#include <vector>

#include "clips/kvn_clip.h"
#include "foundation/system/kvn_shell_state.h"
#include "kvn_media_base_fake.h"
#include "support/kvn_fake_clip_services.h"
#include "widgets/addresses/kvn_widgetregistry.h"
#include "widgets/kvn_strong_ref.h"

using kvn_test::media_base_fake;
using clip_ref = kvn_cached_media::clip_ref;

namespace {

// Clips are registered widgets: the registry holds their strong reference.
class MediaBaseUsers : public kvn_test::media_base_test {
protected:
    void SetUp() override {
        media_base_test::SetUp();
        kvn_shell::set_engine_time(0.0);
        registry = std::make_unique<kvn_widgetregistry>();
    }
    void TearDown() override {
        registry.reset();
        media_base_test::TearDown();
    }

    kvn_test::default_clip_services services;
    std::unique_ptr<kvn_widgetregistry> registry;
};

std::vector<kvn_clip*> user_clips(const kvn_cached_media& media) {
    std::vector<kvn_clip*> clips;
    for (const auto& ref : media.get_users()) clips.push_back(ref.target());
    return clips;
}

}  // namespace

TEST_F(MediaBaseUsers, MarkUserKeepsEachClipOnce) {
    media_base_fake media{**cfg};
    auto* a = new kvn_clip(services);
    auto* b = new kvn_clip(services);

    media.mark_user(true, clip_ref(a));
    media.mark_user(true, clip_ref(a));
    media.mark_user(true, clip_ref(b));
    EXPECT_EQ(media.get_users().size(), 2u);
    media.mark_user(false, clip_ref(a));
    media.mark_user(false, clip_ref(a));  // absent: nothing changes
    EXPECT_EQ(user_clips(media), std::vector<kvn_clip*>{b});
    // Users and active users are apart: marking reports nothing.
    EXPECT_TRUE(media.reported_counts.empty());
    EXPECT_EQ(media.get_active_user_count(), 0);

    media.mark_user(false, clip_ref(b));
    delete a;
    delete b;
}

TEST_F(MediaBaseUsers, SetUserActiveReportsTheCountEveryTime) {
    media_base_fake media{**cfg};
    auto* a = new kvn_clip(services);
    auto* b = new kvn_clip(services);

    media.set_user_active(true, clip_ref(a));
    media.set_user_active(true, clip_ref(a));   // already there
    media.set_user_active(false, clip_ref(b));  // not there: the unchanged count is still reported
    media.set_user_active(true, clip_ref(b));
    EXPECT_EQ(media.get_active_user_count(), 2);
    media.set_user_active(false, clip_ref(a));
    EXPECT_EQ(media.reported_counts, (std::vector<int>{1, 1, 1, 2, 1}));
    EXPECT_EQ(media.get_active_user_count(), 1);
    EXPECT_TRUE(media.get_users().empty());

    media.set_user_active(false, clip_ref(b));
    delete a;
    delete b;
}

TEST_F(MediaBaseUsers, ClipMovesFromMediaToMedia) {
    media_base_fake first{**cfg}, second{**cfg};
    auto* clip = new kvn_clip(services);
    EXPECT_EQ(clip->get_type_id(), 63);
    EXPECT_EQ(clip->get_media(), nullptr);

    clip->set_media(&first);
    EXPECT_EQ(clip->get_media(), &first);
    EXPECT_EQ(user_clips(first), std::vector<kvn_clip*>{clip});
    EXPECT_EQ(first.get_active_user_count(), 1);

    clip->set_media(&second);
    EXPECT_TRUE(first.get_users().empty());
    EXPECT_EQ(first.get_active_user_count(), 0);
    EXPECT_EQ(first.reported_counts, (std::vector<int>{1, 0}));
    EXPECT_EQ(user_clips(second), std::vector<kvn_clip*>{clip});
    EXPECT_EQ(second.reported_counts, (std::vector<int>{1}));

    clip->set_media(nullptr);
    EXPECT_EQ(clip->get_media(), nullptr);
    EXPECT_TRUE(second.get_users().empty());
    EXPECT_EQ(second.reported_counts, (std::vector<int>{1, 0}));
    delete clip;
}

TEST_F(MediaBaseUsers, DyingClipLeavesTheSetsClean) {
    media_base_fake media{**cfg};
    auto* staying = new kvn_clip(services);
    auto* dying = new kvn_clip(services);
    staying->set_media(&media);
    dying->set_media(&media);
    ASSERT_EQ(media.get_active_user_count(), 2);

    delete dying;
    EXPECT_EQ(user_clips(media), std::vector<kvn_clip*>{staying});
    EXPECT_EQ(media.get_active_user_count(), 1);
    EXPECT_EQ(media.reported_counts.back(), 1);

    // The sets still find the remaining clip.
    staying->set_media(nullptr);
    EXPECT_TRUE(media.get_users().empty());
    EXPECT_EQ(media.get_active_user_count(), 0);
    delete staying;
}

// A clip whose owner let go before deleting it: its references in the sets
// are already empty, and they go with the clip all the same.
TEST(MediaBaseUsersUnowned, ClipReleasedBeforeDeletionLeavesTheSetsClean) {
    kvn_test::temp_home home;
    kvn_test::scratch_config cfg;
    kvn_widgetregistry registry;
    media_base_fake media{*cfg};
    kvn_test::default_clip_services services;
    kvn_clip staying(services);
    staying.set_media(&media);
    {
        auto dying = std::make_unique<kvn_clip>(services);
        dying->set_media(&media);
        ASSERT_EQ(media.get_active_user_count(), 2);
        // The registry held the clip's only strong reference.
        registry.unregister_widget(kvn_wptr<kvn_widget>(dying.get()));
        // A reference that no longer reaches its clip is not counted.
        EXPECT_EQ(media.get_active_user_count(), 1);
    }
    EXPECT_EQ(user_clips(media), std::vector<kvn_clip*>{&staying});
    EXPECT_EQ(media.get_active_user_count(), 1);
    EXPECT_EQ(media.reported_counts.back(), 1);

    staying.set_media(nullptr);
    EXPECT_TRUE(media.get_users().empty());
    EXPECT_EQ(media.get_active_user_count(), 0);
}
