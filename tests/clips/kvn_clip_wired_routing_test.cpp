// A clip's own routing: it follows the clip's media, reaches the media's
// set_audio_mapping, is copied with the clip, is read and written as the
// clip's attribute and answers "channel/n" below the clip.
#include <gtest/gtest.h>

#include <tinyxml.h>

#include <memory>
#include <vector>

#include <wx/tokenzr.h>

#include "clips/addresses/kvn_address_layer.h"
#include "clips/addresses/kvn_layer_address.h"
#include "clips/audio/kvn_clip_audiochannels.h"
#include "clips/audio/kvn_clip_audiochannels_outchannel.h"
#include "clips/kvn_clip_fixture.h"
#include "kvn_clip_routing_fixture.h"
#include "widgetkinds/kvn_choice.h"

namespace {

using kvn_test::clip_fake_media;
using routing = std::vector<int>;

// Gives clips fake movies with a chosen number of sound channels and compares each clip's routing
// with what the movie recorded in mappings and mapped_clips. In a routing the position is the
// output and the value is the media channel it plays, with -1 for none. Tests first make a clip
// for some number of outputs, then a movie, then join them with set_media; later changes by link,
// copy, attribute or address are expected to show up as one more recorded mapping. The fixture
// owns the movies, and the clips are handed plain pointers to them.
class ClipWiredRouting : public kvn_test::with_main_frame<kvn_test::clip_test> {
protected:
    // A clip made while the audio output has that many channels.
    kvn_clip* make_clip(int outputs) {
        services.audio_outputs = outputs;
        auto* made = clip_test::make_clip();
        // Put back to 2 at once, so the chosen count holds for this one clip and not for clips
        // made later by other means.
        services.audio_outputs = 2;
        return made;
    }
    // A movie whose sound has that many channels (0: silent).
    clip_fake_media& sound_media(int channels) {
        medias.push_back(std::make_unique<clip_fake_media>(100, 40.0f));
        // Has to be set before the movie is given to a clip, because set_media derives the routing
        // from it.
        medias.back()->audio_channels = channels;
        return *medias.back();
    }

    // Held by pointer, so a reference from sound_media stays valid when a later call makes the
    // vector grow.
    std::vector<std::unique_ptr<clip_fake_media>> medias;
    kvn_test::temp_home home;
};

TEST_F(ClipWiredRouting, TheRoutingFollowsTheMediaAndReachesIt) {
    struct media_case {
        int outputs;
        int media_channels;
        routing expected;
    };
    // Output n plays channel n as long as the media has it: 4 outputs with 2 channels give {0, 1,
    // -1, -1}, and 2 outputs with 6 channels give {0, 1}, leaving channels 2 to 5 unplayed.
    const media_case cases[] = {
        {2, 1, {0, -1}},        {2, 2, {0, 1}},       {2, 6, {0, 1}},           {4, 1, {0, -1, -1, -1}},
        {4, 2, {0, 1, -1, -1}}, {4, 6, {0, 1, 2, 3}}, {4, 0, {-1, -1, -1, -1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.outputs << " outputs, " << c.media_channels << " media channels");
        kvn_clip* made = make_clip(c.outputs);
        ASSERT_NE(made->get_audio_channels(), nullptr);
        EXPECT_EQ(made->get_child("Channels").target(), made->get_audio_channels());
        // Before there is a media, all outputs are unrouted, one -1 for each output the clip was
        // made with.
        EXPECT_EQ(made->get_audio_channels()->get_routing(), routing(static_cast<std::size_t>(c.outputs), -1));
        clip_fake_media& media = sound_media(c.media_channels);
        made->set_media(&media, true);
        EXPECT_EQ(made->get_audio_channels()->get_routing(), c.expected);
        // One set_media sends one mapping, also for the silent movie, which is sent four times -1.
        ASSERT_EQ(media.mappings.size(), 1u);
        EXPECT_EQ(media.mappings.back(), c.expected);
        EXPECT_EQ(media.mapped_clips.back(), made);
    }
}

TEST_F(ClipWiredRouting, OnlyANewMediaResetsTheRouting) {
    kvn_clip* made = make_clip(4);
    clip_fake_media& stereo = sound_media(2);
    made->set_media(&stereo, true);
    // Output 2 now plays channel 1 as well, next to output 1; one channel may feed several
    // outputs.
    made->get_audio_channels()->link(2, 1);
    EXPECT_EQ(stereo.mappings.back(), (routing{0, 1, 1, -1}));
    made->set_media(&stereo, false);  // the same media: routing kept, not sent again
    EXPECT_EQ(made->get_audio_channels()->get_routing(), (routing{0, 1, 1, -1}));
    // One mapping came from the first set_media and one from link; a third would mean that the
    // repeated set_media had sent again.
    EXPECT_EQ(stereo.mappings.size(), 2u);

    clip_fake_media& surround = sound_media(6);
    made->set_media(&surround, true);
    EXPECT_EQ(surround.mappings.back(), (routing{0, 1, 2, 3}));
    // Taking the media away neither clears the routing nor sends anything to the media that was
    // left.
    made->set_media(nullptr, true);
    EXPECT_EQ(made->get_audio_channels()->get_routing(), (routing{0, 1, 2, 3}));
    EXPECT_EQ(surround.mappings.size(), 1u);
}

TEST_F(ClipWiredRouting, ACopyTakesRoutingVolumeAndCascadingAndSendsThem) {
    kvn_clip* source = make_clip(4);
    clip_fake_media& surround = sound_media(6);
    source->set_media(&surround, true);
    source->get_audio_channels()->link(0, 5);
    // The routing starts as {0, 1, 2, 3}; link(0, 5) makes it {5, 1, 2, 3} and this unlink {5, 1,
    // -1, 3}.
    source->get_audio_channels()->unlink(2, kvn_no_index);
    source->audio_fade_slider().set_scaled_value(0.25, true);
    source->set_cascading(false);

    kvn_clip* copy = make_clip(4);
    // The copy never had a set_media of its own here, so the mapping that surround records for it
    // must come from copy_from.
    copy->copy_from(*source, false);
    const routing expected{5, 1, -1, 3};
    EXPECT_EQ(copy->get_audio_channels()->get_routing(), expected);
    EXPECT_EQ(surround.mapped_clips.back(), copy);
    EXPECT_EQ(surround.mappings.back(), expected);
    EXPECT_FLOAT_EQ(copy->audio_fade_slider().get_scaled_value(), 0.25f);
    EXPECT_FALSE(copy->is_cascading());

    // A copy made for fewer outputs takes the outputs both have.
    kvn_clip* narrow = make_clip(2);
    narrow->copy_from(*source, false);
    EXPECT_EQ(narrow->get_audio_channels()->get_routing(), (routing{5, 1}));
}

TEST_F(ClipWiredRouting, TheAttributeIsWrittenAndReadOnTheClipsElement) {
    kvn_clip* made = make_clip(4);
    clip_fake_media& stereo = sound_media(2);
    made->set_media(&stereo, true);
    made->get_audio_channels()->link(0, 1);
    TiXmlElement element("Clip");
    made->store_audio_routing_xml(&element);
    EXPECT_STREQ(element.Attribute("audio_channel_routing"), "1,1,-1,-1");

    // Two entries for four outputs, with channel 5 beyond the stereo sound: 5 is brought down to
    // 1, and outputs 2 and 3 stay at -1 as before.
    element.SetAttribute("audio_channel_routing", "0,5");
    EXPECT_TRUE(made->load_audio_routing_xml(&element));
    EXPECT_EQ(stereo.mappings.back(), (routing{0, 1, -1, -1}));

    const std::size_t sent = stereo.mappings.size();
    const TiXmlElement without("Clip");
    // Without the attribute the load answers false, keeps the routing and sends nothing.
    EXPECT_FALSE(made->load_audio_routing_xml(&without));
    EXPECT_EQ(made->get_audio_channels()->get_routing(), (routing{0, 1, -1, -1}));
    EXPECT_EQ(stereo.mappings.size(), sent);
}

TEST_F(ClipWiredRouting, ChannelAddressesBelowAClipReachItsOutputsAndTheMedia) {
    kvn_clip* made = make_clip(4);
    clip_fake_media& stereo = sound_media(2);
    made->set_media(&stereo, true);
    auto* layer = new kvn_test::routing_test_layer;
    layer->clip = made;
    const auto resolve = [layer](const char* below_layer) {
        wxStringTokenizer tokens(below_layer, "/");
        return kvn_layer_address::resolve_below(kvn_wptr<kvn_address_layer>(layer), tokens).target();
    };
    for (int n = 1; n <= 4; ++n) {
        const wxString address = wxString::Format("clip/channel/%d", n);
        // Addresses count from 1 and outchannels from 0, so "channel/3" is get_outchannel(2).
        EXPECT_EQ(resolve(address.utf8_str()), made->get_audio_channels()->get_outchannel(n - 1)) << address;
    }
    EXPECT_EQ(resolve("clip/channel/5"), nullptr);
    EXPECT_EQ(resolve("clip/channel/0"), nullptr);
    EXPECT_EQ(resolve("clip/Cascading"), &made->cascading_choice());
    // Unlike the address, get_audio_channel counts from 0.
    EXPECT_EQ(made->get_audio_channel(3).target(), made->get_audio_channels()->get_outchannel(3));

    // A value sent there is clamped into the media's channels and the
    // media plays the new routing at once.
    kvn_widget* third = resolve("clip/channel/3");
    ASSERT_NE(third, nullptr);
    // The last channel of the stereo sound is 1, so 7.0 ends as 1 on the third output and {0, 1,
    // -1, -1} becomes {0, 1, 1, -1}.
    ASSERT_TRUE(third->receive_osc(kvn_test::routing_test_osc_message(7.0), ""));
    EXPECT_EQ(stereo.mappings.back(), (routing{0, 1, 1, -1}));
    EXPECT_EQ(stereo.mapped_clips.back(), made);
}

}  // namespace
