// The clip's buttons and notifications, its help text, the Cascading
// choice and a pending media's element.
#include <gtest/gtest.h>

#include <tinyxml.h>

#include "clips/kvn_clip_fixture.h"
#include "foundation/gldraw/kvn_media_opener.h"
#include "support/kvn_scoped_install.h"
#include "support/kvn_test_env.h"
#include "widgetkinds/buttons/kvn_addbutton.h"
#include "widgetkinds/buttons/kvn_deletebutton.h"
#include "widgetkinds/kvn_choice.h"
#include "widgets/kvn_main_frame_scope.h"

namespace {

using kvn_test::clip_fake_media;

// Each test starts with one clip, made after the base set-up has registered the main frame. The
// buttons are made with the clip, so a clip made earlier would leave delete_widget() and
// add_widget() null. What the clip asks of the editor and the tracks is read back from the
// counters and lists in services.
class ClipControls : public kvn_test::with_main_frame<kvn_test::clip_test> {
protected:
    void SetUp() override {
        with_main_frame<kvn_test::clip_test>::SetUp();
        // A fatal failure in the base SetUp returns only from that function, so it is checked
        // again here before a clip is made on a half-built fixture.
        if (HasFatalFailure()) return;
        clip = make_clip();  // made with the main frame: it has its buttons
    }
    // The index travels as a float in the first field and the kind in the last, with the two
    // between them left at zero.
    void notify(std::int32_t index, float kind) {
        clip->receive_notification(t_widget_notification{static_cast<float>(index), 0.0f, 0.0f, kind});
    }

    kvn_test::temp_home home;
};

TEST_F(ClipControls, ButtonsReachTheEditorAndTheTracks) {
    ASSERT_NE(clip->delete_widget(), nullptr);
    ASSERT_NE(clip->add_widget(), nullptr);
    // The delete button removes a clip that no layer shows, and only then.
    clip->delete_widget()->setValue(0.0f);
    EXPECT_EQ(services.live_clip_removals, 1);
    // A second clip plays the layer here: set_in_layer and active_track_layers are given only its
    // identity.
    auto* layer = make_clip();
    clip->set_in_layer(layer->self(), true);
    clip->delete_widget()->setValue(0.0f);
    EXPECT_EQ(services.live_clip_removals, 1);

    clip->add_widget()->setValue(0.0f);
    // Comparing the whole list proves one placement, and of this clip.
    EXPECT_EQ(services.placed_clips, std::vector<kvn_clip*>{clip});

    // 42 raises the clip whatever the kind.
    notify(kvn_clip::raise_index, 4.0f);
    notify(kvn_clip::raise_index, -2.0f);
    EXPECT_EQ(services.live_clip_raises, 2);

    // The clip still counts the layer set above as showing it, so the answer changes as soon as
    // that layer is among the active track's.
    EXPECT_FALSE(clip->is_on_active_track());
    services.active_track_layers.insert(layer);
    EXPECT_TRUE(clip->is_on_active_track());
}

TEST_F(ClipControls, HelpTextFollowsTheMediaKind) {
    struct help_case {
        int kind;
        const char* text;
    };
    const help_case cases[] = {
        {kvn_media_kind::movie, "Clip: '+' creates a Layer"},
        {kvn_media_kind::flash, "Flash media. Doubleclick media to open interaction window"},
        {kvn_media_kind::live, "Live capture media. Doubleclick media to open settings"},
        {kvn_media_kind::text, "Text media. Doubleclick media to change text"},
        {kvn_media_kind::richtext, "Rich Text"},
    };
    // Without media the clip gives the same text as for a movie.
    EXPECT_EQ(clip->get_help_text(), "Clip: '+' creates a Layer");
    for (const auto& c : cases) {
        give_media(10, 40.0f, c.kind);
        EXPECT_EQ(clip->get_help_text(), c.text) << c.kind;
    }
}

TEST_F(ClipControls, CascadingStartsFromTheSettingAndResetReadsItAgain) {
    EXPECT_TRUE(clip->is_cascading());
    EXPECT_EQ(clip->get_child("Cascading").target(), &clip->cascading_choice());
    (*cfg)->set_bool("/audiomanager/clips/", "use_cascading_fade", false);
    // The clip was made while the setting was still true, so only a fresh read in reset() can turn
    // it off.
    clip->reset();
    EXPECT_FALSE(clip->is_cascading());
    EXPECT_FALSE(make_clip()->is_cascading());
}

TEST_F(ClipControls, APendingMediaReadsItsSettingsFromTheKeptElementOnceItOpens) {
    class opener_once_available final : public kvn_media_opener {
    public:
        // Null means not open yet: the clip keeps the name pending and asks again at its next
        // update().
        kvn_media_frames* open_media(const wxString& /*name*/, bool /*internal*/, bool /*replace*/) override {
            return available ? &media : nullptr;
        }
        bool available = false;
        clip_fake_media media{50, 40.0f};
    } opener;
    const kvn_scoped_install<kvn_media_opener> installed(opener);

    TiXmlElement element("Clip");
    TiXmlElement settings("media");
    settings.SetAttribute("tag", "kept");
    // TinyXML inserts a copy, so the later change has to go through FirstChildElement; changing
    // settings itself would not reach the element.
    element.InsertEndChild(settings);
    clip->set_pending_media("NDI:camera", &element);
    // The clip must have copied the element when it was handed over, or it would read this value
    // instead of "kept".
    element.FirstChildElement("media")->SetAttribute("tag", "changed after");
    clip->update();
    EXPECT_TRUE(opener.media.settings_read.empty());
    opener.available = true;
    clip->update();
    EXPECT_EQ(clip->get_media(), &opener.media);
    EXPECT_EQ(opener.media.settings_read, std::vector<std::string>{"kept"});
    // The media is part of the local opener and dies with the test body, before TearDown, so the
    // clip has to let go of it here.
    clip->set_media(nullptr, true);
}

TEST_F(ClipControls, CanvasPositionTakesXFromTheLowBitsAndKeepsSigns) {
    // The y of -7 becomes 0xFFFFFFF9 in the upper 32 bits and the x of 300 fills the lower ones,
    // so the clip must read the upper half back as signed.
    const std::uint64_t packed = (static_cast<std::uint64_t>(static_cast<std::uint32_t>(-7)) << 32) | 300u;
    clip->set_position_xy(2.0f, 3.0f);
    clip->set_canvas_position(packed);
    EXPECT_EQ(clip->get_canvas_position(), (std::pair<float, float>{300.0f, -7.0f}));
    EXPECT_EQ(clip->kvn_pivot::get_position(), (kvn_pivot::point{2.0, 3.0})) << "no editor width: the pivot stays";
}

}  // namespace
