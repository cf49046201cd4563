// "channel/n" below a clip: the address grammar reaches a clip's output
// channels by number, values sent there are clamped into the media's
// channels, and the address of an output channel is built back.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include <wx/tokenzr.h>

#include "clips/addresses/kvn_layer_address.h"
#include "kvn_clip_routing_fixture.h"
#include "widgets/addresses/kvn_widgetregistry.h"

namespace {

using kvn_test::clip_routing_test;
using kvn_test::routing_test_osc_message;

// Holds a stand-alone layer onto which each test hangs its own clip, so addresses can be resolved
// from the layer downwards without tracks.
class clip_routing_address : public clip_routing_test {
protected:
    void SetUp() override {
        clip_routing_test::SetUp();
        if (HasFatalFailure()) return;
        layer = std::make_unique<kvn_test::routing_test_layer>();
    }
    void TearDown() override {
        layer.reset();
        clip_routing_test::TearDown();
    }

    // Takes the part of an address below the layer, such as "clip/channel/2", and gives null when
    // it names nothing.
    kvn_widget* resolve(const char* below_layer) {
        wxStringTokenizer tokens(below_layer, "/");
        return kvn_layer_address::resolve_below(kvn_wptr<kvn_address_layer>(layer.get()), tokens).target();
    }
    // A failed assertion here leaves only this helper; the calling test goes on to its own checks.
    void send(kvn_widget* widget, double number) {
        ASSERT_NE(widget, nullptr);
        ASSERT_TRUE(widget->receive_osc(routing_test_osc_message(number), ""));
    }

    std::unique_ptr<kvn_test::routing_test_layer> layer;
};

TEST_F(clip_routing_address, ChannelNumbersCountFromOneAndStopAtTheLastOutput) {
    auto clip = make_clip(4, 2);
    layer->clip = clip.get();
    for (int n = 1; n <= 4; ++n) {
        const std::string address = "clip/channel/" + std::to_string(n);
        EXPECT_EQ(resolve(address.c_str()), clip->channels->get_outchannel(n - 1)) << address;
    }
    for (const char* nothing : {"clip/channel/5", "clip/channel/0", "clip/channel/-2", "clip/channel/x"})
        EXPECT_EQ(resolve(nothing), nullptr) << nothing;
    // The word "channel" is matched without regard to case.
    EXPECT_EQ(resolve("clip/CHANNEL/2"), clip->channels->get_outchannel(1));
}

TEST_F(clip_routing_address, ValuesSentToAChannelAreClampedIntoTheMediaChannels) {
    auto clip = make_clip(2, 6);
    layer->clip = clip.get();
    send(resolve("clip/channel/2"), 4.0);
    send(resolve("clip/channel/1"), 40.0);
    // Six media channels allow the indices 0 to 5, so 40 becomes 5 and 4 stays. The value sent is
    // the index itself, not counted from one like the channel in the address.
    EXPECT_EQ(clip->channels->get_routing(), (std::vector<int>{5, 4}));
    send(resolve("clip/channel/1"), -3.0);
    // The lower bound is -1, the value of an unrouted output, so -3 ends there and not at 0.
    EXPECT_EQ(clip->channels->get_routing(), (std::vector<int>{-1, 4}));

    // The range follows a change of media.
    clip->change_media(1);
    send(resolve("clip/channel/2"), 4.0);
    // With one media channel the highest index is 0, so the 4 that fitted before now becomes 0.
    EXPECT_EQ(clip->channels->get_routing(), (std::vector<int>{0, 0}));
}

TEST_F(clip_routing_address, AnOutputChannelsAddressIsBuiltBack) {
    auto clip = make_clip(4, 2);
    layer->clip = clip.get();
    kvn_widget* output = clip->channels->get_outchannel(2);
    wxString below;
    kvn_layer_address::build_below(below, kvn_wptr<kvn_address_layer>(layer.get()), output->get_parent(),
                                   output->self());
    EXPECT_EQ(below, "clip/channel/3");
    // Index 2 was written as channel 3, and resolving that text must lead back to the same widget.
    EXPECT_EQ(resolve(below.utf8_str()), output);
}

}  // namespace
