// Canonical addresses of widgets and their round trip through resolution.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "kvn_fake_show.h"
#include "widgets/addresses/kvn_widgetregistry.h"

using kvn_test::probe_widget;

namespace {

class WidgetRegistryAddressOf : public kvn_test::address_test {
protected:
    wxString address_of(kvn_widget& widget) { return registry->address_of(widget.self()); }
};

TEST_F(WidgetRegistryAddressOf, CanonicalAddresses) {
    kvn_test::fake_clip& clip = show->clip(0, 1);
    EXPECT_EQ(address_of(clip.param(0, 1)), "/kvn/track/1/layer/2/clip/effect/1/param/2");
    EXPECT_EQ(address_of(clip.effect(1)), "/kvn/track/1/layer/2/clip/effect/2");
    EXPECT_EQ(address_of(*clip.get_child("speed")), "/kvn/track/1/layer/2/clip/speed");
    EXPECT_EQ(address_of(*show->layer(1, 0).get_child("opacity")), "/kvn/track/2/layer/1/opacity");
    // Inside a preload's own layer settings the preload address comes first.
    EXPECT_EQ(address_of(show->preloads.places[0]->own_layer.clip->param(0, 0)),
              "/kvn/preload/1/layer/clip/effect/1/param/1");
    EXPECT_EQ(address_of(*show->preloads.places[1]->own_layer.get_child("opacity")), "/kvn/preload/2/layer/opacity");
}

TEST_F(WidgetRegistryAddressOf, OwnAddressThenParentAddress) {
    probe_widget parent;
    probe_widget child;
    parent.add_child("level:left", &child);
    EXPECT_EQ(address_of(child), "");  // a parent without address, in no layer
    parent.set_address("/kvn/beatcircle");
    EXPECT_EQ(address_of(parent), "/kvn/beatcircle");
    EXPECT_EQ(address_of(child), "/kvn/beatcircle/level");
    child.set_address("/kvn/own");
    EXPECT_EQ(address_of(child), "/kvn/own");

    probe_widget orphan;
    EXPECT_EQ(address_of(orphan), "");
    EXPECT_EQ(kvn_test::runtime_error_text([&] { registry->address_of(kvn_wptr<kvn_widget>()); }), "Null pointer");
}

// A widget whose parent is some other clip than the layer's current one
// belongs to no layer.
TEST_F(WidgetRegistryAddressOf, WidgetOfAClipNoLayerHoldsHasNoAddress) {
    kvn_test::fake_clip loose({2});
    EXPECT_EQ(address_of(loose.param(0, 0)), "");
    EXPECT_EQ(address_of(*loose.get_child("speed")), "");
}

// Every widget of the show's layers and clips resolves back from its
// canonical address.
TEST_F(WidgetRegistryAddressOf, EveryLayerAndClipWidgetRoundTrips) {
    std::vector<kvn_widget*> widgets;
    auto add_layer = [&](kvn_test::fake_layer& layer) {
        for (auto& child : layer.children_owned) widgets.push_back(child.get());
        if (!layer.clip) return;
        for (auto& child : layer.clip->children_owned) widgets.push_back(child.get());
        for (auto& slot : layer.clip->effect_slots) {
            if (slot.effect) widgets.push_back(slot.effect.get());
            for (auto& param : slot.params) widgets.push_back(param.get());
        }
    };
    for (auto& track : show->tracks.tracks) {
        for (auto& layer : track.layers) add_layer(*layer);
    }
    for (auto& place : show->preloads.places) add_layer(place->own_layer);
    ASSERT_GT(widgets.size(), 50u);

    for (kvn_widget* widget : widgets) {
        const wxString address = address_of(*widget);
        ASSERT_FALSE(address.empty()) << widget->get_name();
        EXPECT_EQ(registry->resolve_address(address).target(), widget) << address;
    }
}

}  // namespace
