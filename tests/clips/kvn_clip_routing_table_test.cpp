// A clip's audio routing over audio outputs of 2 and 4 channels and mono,
// stereo and 6-channel media: rebuilding from the media, the stored
// attribute both ways, copying another clip's routing, link and unlink.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <tinyxml.h>

#include "app/composition/kvn_app_clip_services.h"
#include "clips/kvn_clip.h"
#include "foundation/config/kvn_config.h"
#include "kvn_clip_routing_fixture.h"
#include "media/cache/kvn_cached_media.h"
#include "support/kvn_fake_clip_services.h"
#include "support/kvn_fake_media_store.h"
#include "support/kvn_scratch_config.h"

namespace {

using kvn_test::clip_routing_test;

// One row of the table. The expectations form a chain: loaded_0_5 follows a load onto the rebuilt
// routing, and loaded_back follows a second load with no rebuild between the two. The string
// stored is the text form of rebuilt, with -1 for an output that plays nothing.
struct routing_case {
    int outputs;
    int media;
    std::vector<int> rebuilt;
    const char* stored;
    std::vector<int> loaded_0_5;   // after reading "0,5"
    std::vector<int> loaded_back;  // after reading "3,-1,0,9,1"
};

// GoogleTest finds this by argument-dependent lookup and prints the parameter with it, so a
// failing row names its channel counts instead of dumping bytes.
std::ostream& operator<<(std::ostream& out, const routing_case& c) {
    return out << c.outputs << " outputs, " << c.media << " media channels";
}

class clip_routing_table : public clip_routing_test, public ::testing::WithParamInterface<routing_case> {};

// The attribute text belongs to the local element, so it is copied into the returned string before
// the element goes. A missing attribute becomes "(none)" because building a std::string from a
// null pointer is undefined, and the mismatch then reads clearly.
std::string stored_routing_attribute(const kvn_clip_audiochannels& routing) {
    TiXmlElement element("Clip");
    routing.store_routing_xml(&element);
    const char* text = element.Attribute("audio_channel_routing");
    return text ? text : "(none)";
}

// Passes on the result of load_routing_xml, which tells whether the attribute was there, not
// whether its values fitted the media.
bool load_routing_attribute(kvn_clip_audiochannels& routing, const char* text) {
    TiXmlElement element("Clip");
    element.SetAttribute("audio_channel_routing", text);
    return routing.load_routing_xml(&element);
}

TEST_P(clip_routing_table, RebuildFollowsTheMediaAndTheAttributeGoesBothWays) {
    const routing_case& c = GetParam();
    auto clip = make_clip(c.outputs, c.media);
    kvn_clip_audiochannels& routing = *clip->channels;
    ASSERT_EQ(routing.get_channel_count(), static_cast<std::size_t>(c.outputs));
    EXPECT_EQ(routing.get_routing(), c.rebuilt);
    EXPECT_EQ(stored_routing_attribute(routing), c.stored);
    // Only outputs with a media channel of their own get a source entry.
    EXPECT_EQ(routing.get_source_entries().size(), static_cast<std::size_t>(std::min(c.outputs, c.media)));

    // The 5 is clamped to the last media channel: 0 for mono, 1 for stereo, 5 for six channels.
    // Outputs the text does not reach become -1, even where rebuild had routed them: with 4
    // outputs and 6 channels, {0,1,2,3} turns into {0,5,-1,-1}.
    EXPECT_TRUE(load_routing_attribute(routing, "0,5"));
    EXPECT_EQ(routing.get_routing(), c.loaded_0_5);
    // A stored -1 stays unrouted and is not clamped up to 0, and values beyond the last output are
    // dropped. With 4 outputs and stereo media, 3 becomes 1, -1 stays, 0 stays, 9 becomes 1 and
    // the fifth value is ignored.
    EXPECT_TRUE(load_routing_attribute(routing, "3,-1,0,9,1"));
    EXPECT_EQ(routing.get_routing(), c.loaded_back);

    // Written and read back, the routing stays as it is.
    const std::string text = stored_routing_attribute(routing);
    // The same channel count again, but change_media rebuilds, which puts the routing back to
    // c.rebuilt. In every row except the first that differs from loaded_back, so the load below
    // has to restore the values itself.
    clip->change_media(c.media);
    EXPECT_TRUE(load_routing_attribute(routing, text.c_str()));
    EXPECT_EQ(routing.get_routing(), c.loaded_back);

    // An element without the attribute changes nothing.
    const TiXmlElement bare("Clip");
    EXPECT_FALSE(routing.load_routing_xml(&bare));
    EXPECT_EQ(routing.get_routing(), c.loaded_back);
}

INSTANTIATE_TEST_SUITE_P(
    OutputsAndMedia, clip_routing_table,
    ::testing::Values(routing_case{2, 1, {0, -1}, "0,-1", {0, 0}, {0, -1}},
                      routing_case{2, 2, {0, 1}, "0,1", {0, 1}, {1, -1}},
                      routing_case{2, 6, {0, 1}, "0,1", {0, 5}, {3, -1}},
                      routing_case{4, 1, {0, -1, -1, -1}, "0,-1,-1,-1", {0, 0, -1, -1}, {0, -1, 0, 0}},
                      routing_case{4, 2, {0, 1, -1, -1}, "0,1,-1,-1", {0, 1, -1, -1}, {1, -1, 0, 1}},
                      routing_case{4, 6, {0, 1, 2, 3}, "0,1,2,3", {0, 5, -1, -1}, {3, -1, 0, 5}}));

TEST_F(clip_routing_test, WithoutMediaEveryOutputIsUnroutedAndHeldThere) {
    auto clip = make_clip(4, 0);
    kvn_clip_audiochannels& routing = *clip->channels;
    EXPECT_EQ(routing.get_routing(), (std::vector<int>{-1, -1, -1, -1}));
    // The load reports true because the attribute exists, yet with no media channel to clamp to,
    // both values end as -1.
    EXPECT_TRUE(load_routing_attribute(routing, "1,0"));
    EXPECT_EQ(routing.get_routing(), (std::vector<int>{-1, -1, -1, -1}));
    EXPECT_TRUE(routing.get_source_entries().empty());

    // A routing whose parent is no clip has no media channels either.
    kvn_clip_audiochannels loose(7, 2);
    // The routing is attached by its address. Declared before the parent, it is destroyed after
    // it.
    kvn_test::probe_widget parent(2);
    parent.add_child("Channels", &loose);
    loose.rebuild();
    EXPECT_EQ(loose.get_routing(), (std::vector<int>{-1, -1}));
}

TEST_F(clip_routing_test, WithoutAnAudioOutputManagerThereAreTwoOutputs) {
    kvn_test::scratch_config config;
    kvn_app_clip_services_impl program(*config);
    // Six media channels leave the output count as the limit, so the two routing entries below
    // come from audio_output_count().
    kvn_test::routing_test_clip clip(6, program.audio_output_count());
    EXPECT_EQ(clip.channels->get_routing(), (std::vector<int>{0, 1}));
    EXPECT_EQ(stored_routing_attribute(*clip.channels), "0,1");
}

TEST_F(clip_routing_test, CopyRebuildsForItsOwnMediaThenTakesTheOtherValues) {
    auto six = make_clip(4, 6);
    auto stereo = make_clip(2, 2);
    auto mono = make_clip(4, 1);
    load_routing_attribute(*six->channels, "3,2,-1,5");

    // The stereo clip has two outputs and two channels, so 3 and 2 both clamp to 1 and the
    // source's last two entries have no output to go to.
    stereo->channels->copy_from(*six->channels);
    EXPECT_EQ(stereo->channels->get_routing(), (std::vector<int>{1, 1}));
    mono->channels->copy_from(*six->channels);
    EXPECT_EQ(mono->channels->get_routing(), (std::vector<int>{0, 0, -1, 0}));

    // Outputs the other routing lacks keep what rebuild gave them.
    load_routing_attribute(*stereo->channels, "-1,0");
    // The routing was {3,2,-1,5}. Rebuild makes it {0,1,2,3}, then the two values of the stereo
    // clip replace the first two. This differs from loading a short text, which sets the remaining
    // outputs to -1.
    six->channels->copy_from(*stereo->channels);
    EXPECT_EQ(six->channels->get_routing(), (std::vector<int>{-1, 0, 2, 3}));

    // Copying from itself must leave the values alone: a rebuild first would overwrite them with
    // {0,1,2,3} before they were read.
    six->channels->copy_from(*six->channels);
    EXPECT_EQ(six->channels->get_routing(), (std::vector<int>{-1, 0, 2, 3}));
}

TEST_F(clip_routing_test, LinkAndUnlinkReportWhetherTheyChangedSomething) {
    auto clip = make_clip(4, 2);
    kvn_clip_audiochannels& routing = *clip->channels;
    kvn_test::listening_owner owner;
    // The owner becomes the target of output 2, so owner.heard counts that output's change
    // notifications. It starts at -1 because the stereo media routes only outputs 0 and 1.
    routing.get_outchannel(2)->set_target(owner.self(), 2);

    EXPECT_TRUE(routing.link(2, 1));
    EXPECT_EQ(owner.heard.size(), 1u);
    EXPECT_FALSE(routing.link(2, 1));  // plays it already: no notification
    EXPECT_EQ(owner.heard.size(), 1u);
    EXPECT_TRUE(routing.link(2, 0));  // a routed output takes the new channel
    EXPECT_EQ(routing.get_routing(), (std::vector<int>{0, 1, 0, -1}));

    EXPECT_FALSE(routing.unlink(2, 1));  // plays 0, not 1
    EXPECT_TRUE(routing.unlink(2, 0));
    EXPECT_TRUE(routing.unlink(1, kvn_no_index));  // whatever it plays
    EXPECT_EQ(routing.get_routing(), (std::vector<int>{0, -1, -1, -1}));

    EXPECT_TRUE(routing.link(3, 7));  // clamped into the media's channels
    EXPECT_EQ(routing.get_routing()[3], 1);
    // Output indices are not clamped the way media channels are: 4 is one past the last output and
    // -1 lies before the first, and both calls report false.
    EXPECT_FALSE(routing.link(4, 0));
    EXPECT_FALSE(routing.unlink(-1, kvn_no_index));
}

TEST_F(clip_routing_test, OutputChannelsAreNamedCaptionedAndLabelledPerClip) {
    auto first = make_clip(2, 2);
    auto second = make_clip(2, 2);
    kvn_clip_audiochannels::kvn_outchannel& output = *first->channels->get_outchannel(1);
    EXPECT_EQ(output.get_type_id(), kvn_widget_kind::integer_control);
    EXPECT_EQ(first->channels->get_type_id(), 5);
    // Names count from 1 while indices and the ImGui labels count from 0, so index 1 is
    // "channel/2" but "##out_ch_but_1".
    EXPECT_EQ(output.get_name(), "channel/2");
    // The parent is the clip itself, not the routing object that holds the output.
    EXPECT_EQ(output.get_parent().target(), first.get());
    EXPECT_EQ(output.get_imgui_label(), wxString::Format("##out_ch_but_1%u", first->get_id()));
    EXPECT_EQ(first->channels->get_source_entries()[1].label, wxString::Format("##in_ch_but_1%u", first->get_id()));
    // ImGui derives a widget's identity from its label, so two clips drawn in one window need the
    // clip id in it to keep their buttons apart.
    EXPECT_NE(output.get_imgui_label(), second->channels->get_outchannel(1)->get_imgui_label());
    EXPECT_FALSE(first->channels->get_channel(2));
}

// What the media was handed for which clip.
class routing_test_media final : private kvn_test::fake_media_store, public kvn_cached_media {
public:
    // The store is a base class listed before kvn_cached_media because bases are constructed in
    // that order, and fake_store_ has to exist when it is passed on here.
    routing_test_media() : kvn_cached_media(*fake_store_) {}
    int get_media_kind() const override { return kvn_media_kind::movie; }
    bool openVerifyInit(const wxString&) override { return true; }
    void loadFrameIntoTexture(unsigned& frame, clip_ref, int) override { frame = 0; }
    void set_audio_mapping(clip_ref clip, const std::vector<int>& routing) override {
        handed_clip = clip.target();
        handed_routing = routing;
    }
    kvn_clip* handed_clip = nullptr;
    std::vector<int> handed_routing;
};

TEST_F(clip_routing_test, TheRoutingIsHandedToTheMediaForTheClip) {
    auto owner = make_clip(4, 6);
    load_routing_attribute(*owner->channels, "5,4,-1,0");
    kvn_test::default_clip_services services;
    // The clip is built on services, which is declared first and so outlives it.
    kvn_clip clip(services);
    routing_test_media media;
    owner->channels->apply_to_media(&media, kvn_wptr<kvn_clip>(&clip));
    EXPECT_EQ(media.handed_clip, &clip);
    EXPECT_EQ(media.handed_routing, (std::vector<int>{5, 4, -1, 0}));
    owner->channels->apply_to_media(nullptr, kvn_wptr<kvn_clip>(&clip));  // no media: nothing to do
}

}  // namespace
