// Resolution of remote-control addresses over a small show: the fixed
// addresses, the token grammar, the layer sub-addresses, the exact-address
// table, the fixture translation and the hand-over to other resolvers.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "foundation/config/kvn_config.h"
#include "kvn_fake_show.h"
#include "startup/kvn_osc_address_examples.h"
#include "support/kvn_scoped_install.h"
#include "support/kvn_scratch_config.h"
#include "widgets/addresses/kvn_widgetregistry.h"

using kvn_test::fake_show;

namespace {

// Checks which object of a small in-memory show an address string resolves to, comparing pointers,
// with null for an address that names nothing. The picker functions describe an expected object as
// a deferred lookup, which the table test runs on the current show just before it resolves the
// row's address. Other tests first empty layer slots, drop the show or enlarge its preload bank,
// then look at results and at side effects such as the widget count. A second fixture class
// switches the translation of active-layer addresses on and off through a scratch configuration.
class WidgetRegistryAddress : public kvn_test::address_test {
protected:
    // The base set-up has to come first: a widget joins the registry that exists when it is
    // constructed, and one made before any registry stays unregistered, so its address could not
    // be found.
    void SetUp() override {
        address_test::SetUp();
        beatcircle = std::make_unique<kvn_test::probe_widget>();
        beatcircle->set_address("/kvn/beatcircle");
        odd_case = std::make_unique<kvn_test::probe_widget>();
        // Differs from the keyword "set" only in its capital letter. That keyword is
        // case-sensitive, so the address falls through to the exact-address table instead of
        // naming the set's "play" child.
        odd_case->set_address("/kvn/Set/play");
    }
    // Undoes SetUp in reverse: the two widgets go before the base class tears down what they were
    // registered with.
    void TearDown() override {
        beatcircle.reset();
        odd_case.reset();
        address_test::TearDown();
    }

    std::unique_ptr<kvn_test::probe_widget> beatcircle;
    std::unique_ptr<kvn_test::probe_widget> odd_case;
};

using pick = std::function<kvn_widget*(fake_show&)>;

// Besides returning null, this function serves as a marker: the table test compares a row's picker
// with it to tell "nothing expected" from a lookup that failed. An empty result must therefore be
// written as none, not as a lambda returning null.
kvn_widget* none(fake_show&) { return nullptr; }
// The captures are copies because parent is usually a temporary returned by layer() or clip(),
// which is gone by the time the row runs. For name only the pointer is copied, so it has to be a
// string literal or something that lives as long.
pick child_of(const std::function<kvn_widget&(fake_show&)>& parent, const char* name) {
    return [=](fake_show& s) { return parent(s).get_child(name).target(); };
}
// Indexes in these helpers count from zero while addresses count from one, so "/kvn/track/1" is
// expected as track_widget(0). An index outside the show throws from at() rather than yielding
// null.
std::function<kvn_widget&(fake_show&)> track_widget(int t) {
    return [=](fake_show& s) -> kvn_widget& { return *s.tracks.tracks.at(t).widget; };
}
std::function<kvn_widget&(fake_show&)> layer(int t, int l) {
    return [=](fake_show& s) -> kvn_widget& { return s.layer(t, l); };
}
std::function<kvn_widget&(fake_show&)> clip(int t, int l) {
    return [=](fake_show& s) -> kvn_widget& { return s.clip(t, l); };
}
// Adapts a function returning a reference to the pointer form the rows need, for addresses that
// end at the object itself and not at one of its children.
pick whole(const std::function<kvn_widget&(fake_show&)>& object) {
    return [=](fake_show& s) { return &object(s); };
}
pick track(int t) { return whole(track_widget(t)); }
// The slot also counts from zero: "/kvn/track/1/layer/1/clip/effect/2" is expected as effect(0, 0,
// 1).
pick effect(int t, int l, int slot) {
    return [=](fake_show& s) -> kvn_widget* { return &s.clip(t, l).effect(slot); };
}
pick param(int t, int l, int slot, int index) {
    return [=](fake_show& s) -> kvn_widget* { return &s.clip(t, l).param(slot, index); };
}
std::function<kvn_widget&(fake_show&)> preload(int place) {
    return [=](fake_show& s) -> kvn_widget& { return *s.preloads.places.at(place); };
}
// The layer settings stored inside a preload, which are a different object from a layer of a
// track. The rows depend on the difference: "/kvn/preload/2/layer/opacity" ends in own_layer(1),
// but "/kvn/fixture/2/layer/opacity" ends in layer(0, 1).
std::function<kvn_widget&(fake_show&)> own_layer(int place) {
    return [=](fake_show& s) -> kvn_widget& { return s.preloads.places.at(place)->own_layer; };
}

// The picker is held rather than a widget pointer, so the expected object is looked up in the show
// at the moment the row is checked.
struct address_row {
    const char* address;
    pick expected;
};

// Rows are grouped by the token after "/kvn". Words that are not numbers behave differently by
// position: after "track", "layer" or "effect" they select the active or selected item, while
// after "patch", "channel", "param" or "fixture" they name nothing. A number out of range gives
// null in both groups and does not fall back to the active item.
TEST_F(WidgetRegistryAddress, GrammarOverTheShow) {
    const std::vector<address_row> rows = {
        // Too few tokens, another first token.
        {"/kvn", none},
        {"/kvn/", none},
        {"", none},
        {"/foo/track/1", none},
        // Fixed addresses are exact; /KVN/editor goes through the grammar.
        {"/kvn/editor", [](fake_show& s) -> kvn_widget* { return &s.editor; }},
        {"/kvn/trackmanager", [](fake_show& s) -> kvn_widget* { return &s.tracks; }},
        {"/kvn/layermanager", [](fake_show& s) -> kvn_widget* { return &s.layers; }},
        {"/kvn/render", [](fake_show& s) -> kvn_widget* { return &s.render; }},
        {"/KVN/editor", none},
        {"/kvn/EDITOR", none},
        {"/kvn/TrackManager", none},
        {"/kvn/editor/", none},
        // The set and its patches: both keywords are case-sensitive.
        {"/kvn/set", [](fake_show& s) -> kvn_widget* { return &s.set; }},
        {"/kvn/set/play", child_of([](fake_show& s) -> kvn_widget& { return s.set; }, "play")},
        {"/kvn/set/play/x", child_of([](fake_show& s) -> kvn_widget& { return s.set; }, "play")},
        {"/kvn/set/stop", none},
        {"/kvn/patch", none},
        {"/kvn/patch/0", none},
        {"/kvn/patch/x", none},
        {"/kvn/patch/2", [](fake_show& s) -> kvn_widget* { return s.set.patches[1].get(); }},
        {"/kvn/patch/3", none},
        {"/kvn/PATCH/1", none},
        // Tracks: a non-number selects the active track (track 2).
        {"/kvn/track", track(1)},
        {"/kvn/track/", track(1)},
        {"/kvn/track/1", track(0)},
        {"/kvn/track/active", track(1)},
        {"/kvn/track/x", track(1)},
        {"/kvn/TRACK/1", track(0)},
        {"/kvn/track/0", none},
        {"/kvn/track/3", none},
        {"/kvn/track/-1", none},
        {"/kvn/track/1/crossfade", child_of(track_widget(0), "crossfade")},
        {"/kvn/track/active/fader", child_of(track_widget(1), "fader")},
        {"/kvn/track/1/nothing", none},
        {"/kvn/track/3/crossfade", none},
        {"/kvn/track/3/layer/1", none},
        // Layers: a non-number selects the track's selected layer.
        {"/kvn/track/1/layer/1", whole(layer(0, 0))},
        {"/kvn/track/1/layer/active", whole(layer(0, 0))},
        {"/kvn/track/2/layer", whole(layer(1, 2))},
        {"/kvn//track//1///layer/2/", whole(layer(0, 1))},
        {"/kvn/track/1/LAYER/2", whole(layer(0, 1))},
        {"/kvn/track/1/layer/4", none},
        {"/kvn/track/1/layer/0", none},
        {"/kvn/track/1/layer/4/opacity", none},
        {"/kvn/track/active/layer/active/opacity", child_of(layer(1, 2), "opacity")},
        {"/kvn/track/1/layer/2/aspectmode", child_of(layer(0, 1), "aspectmode")},
        // Below a layer: the clip, its children, channels and effects.
        {"/kvn/track/1/layer/1/clip", whole(clip(0, 0))},
        {"/kvn/track/1/layer/1/clip/media", whole(clip(0, 0))},
        {"/kvn/track/1/layer/1/clip/speed", child_of(clip(0, 0), "speed")},
        {"/kvn/track/active/layer/active/clip/effectbank", child_of(clip(1, 2), "effectbank")},
        {"/kvn/track/1/layer/1/clip/channel/1",
         [](fake_show& s) -> kvn_widget* { return s.clip(0, 0).channels[0].get(); }},
        {"/kvn/track/1/layer/1/clip/channel/2", none},
        {"/kvn/track/1/layer/1/clip/channel/x", none},
        {"/kvn/track/1/layer/3/opacity", child_of(layer(0, 2), "opacity")},
        {"/kvn/track/1/layer/3/clip", none},
        {"/kvn/track/1/layer/3/clip/speed", none},
        {"/kvn/track/1/layer/1/clip/effect", effect(0, 0, 0)},
        {"/kvn/track/1/layer/1/clip/effect/active", effect(0, 0, 0)},
        {"/kvn/track/1/layer/1/clip/effect/2", effect(0, 0, 1)},
        {"/kvn/track/1/layer/1/clip/effect/2/other", effect(0, 0, 1)},
        {"/kvn/track/1/layer/1/clip/effect/3", none},
        {"/kvn/track/1/layer/1/clip/effect/4", none},
        {"/kvn/track/1/layer/1/clip/effect/0", none},
        {"/kvn/track/1/layer/1/clip/effect/2/param/3", param(0, 0, 1, 2)},
        {"/kvn/track/active/layer/active/clip/effect/1/param/1", param(1, 2, 0, 0)},
        {"/kvn/TRACK/1/LAYER/1/CLIP/EFFECT/2/PARAM/1", param(0, 0, 1, 0)},
        {"/kvn/track/1/layer/1/clip/effect/1/param/3", none},
        {"/kvn/track/1/layer/1/clip/effect/1/param/x", none},
        {"/kvn/track/1/layer/1/clip/effect/1/param", none},
        {"/kvn/track/1/layer/1/clip/effect/3/param/1", none},
        {"/kvn/track/1/layer/1/clip/effect/4/param/2", none},
        {"/kvn/track/1/layer/1/clip/effect/1/color/1/red",
         [](fake_show& s) -> kvn_widget* { return s.clip(0, 0).effect_slots[0].color_parts[0].get(); }},
        {"/kvn/track/1/layer/1/clip/effect/1/color/2/red", none},
        {"/kvn/track/1/layer/1/clip/effect/1/color/x/red", none},
        // Fixtures: the preloads of the bank as it stands.
        {"/kvn/fixture/1/trigger", child_of(preload(0), "trigger")},
        {"/kvn/fixture/1/layernumber", child_of(preload(0), "layernumber")},
        {"/kvn/fixture/1/layer/clip/effect/1/param/1",
         [](fake_show& s) -> kvn_widget* { return &s.preloads.places[0]->own_layer.clip->param(0, 0); }},
        {"/kvn/fixture/2/layer/opacity", child_of(layer(0, 1), "opacity")},
        {"/kvn/fixture/2/layer", whole(layer(0, 1))},
        {"/kvn/fixture/1", none},
        {"/kvn/fixture/0/trigger", none},
        {"/kvn/fixture/x/trigger", none},
        {"/kvn/fixture/3/trigger", none},
        {"/kvn/fixture/active/trigger", none},
        // The editor resolves preload addresses on the own layer settings.
        {"/kvn/preload/1/trigger", child_of(preload(0), "trigger")},
        {"/kvn/preload/2/layer/opacity", child_of(own_layer(1), "opacity")},
        // Everything else: the exact-address table.
        {"/kvn/beatcircle", [this](fake_show&) -> kvn_widget* { return beatcircle.get(); }},
        {"/kvn/Set/play", [this](fake_show&) -> kvn_widget* { return odd_case.get(); }},
        {"/kvn/beatcircle/", none},
        {"/kvn/unknown", none},
    };
    for (const auto& row : rows) {
        kvn_widget* const expected = row.expected(*show);
        // A row that names something must name an object of the show.
        const auto* picker = row.expected.target<kvn_widget* (*)(fake_show&)>();
        // target() yields a pointer only if the stored callable is a plain function of exactly
        // that type, so lambda rows give null here and none rows give none itself. Without this
        // check, a picker that wrongly returned null would match an address that wrongly resolved
        // to null, and the row would pass.
        if (!picker || *picker != none) {
            ASSERT_NE(expected, nullptr) << row.address;
        }
        EXPECT_EQ(resolve(row.address), expected) << row.address;
    }
}

// A load may fill a slot without a layer: only an address that ends at the
// layer of such a slot names it.
TEST_F(WidgetRegistryAddress, FreeLayerSlotsAreNamedByTheirLayerAddressAlone) {
    // Resetting the pointer empties the slot but keeps the vector's size. Number 3 thus stays in
    // range with no layer behind it, while number 4 lies past the end; the rows below rely on that
    // difference.
    show->tracks.tracks[0].layers[2].reset();
    show->tracks.tracks[1].layers[2].reset();  // the active track's selected slot
    struct slot_row {
        const char* address;
        int track;  // -1: no free slot
        // Counts from zero, so "/layer/3" is expected as index 2.
        std::int32_t index;
    };
    for (const slot_row& row :
         {slot_row{"/kvn/track/1/layer/3", 0, 2}, slot_row{"/kvn/TRACK/1/Layer/3/", 0, 2},
          slot_row{"/kvn/track/active/layer/active", 1, 2}, slot_row{"/kvn/track/1/layer/1", -1, 0},
          slot_row{"/kvn/track/1/layer/3/opacity", -1, 0}, slot_row{"/kvn/track/1/layer/3/clip", -1, 0},
          slot_row{"/kvn/track/1/layer/4", -1, 0}, slot_row{"/kvn/track/1/layer/0", -1, 0},
          slot_row{"/kvn/track/3/layer/1", -1, 0}, slot_row{"/kvn/track/1/fader", -1, 0},
          slot_row{"/kvn/track/1", -1, 0}, slot_row{"/kvn/fixture/1/layer", -1, 0},
          slot_row{"/kvn/layermanager", -1, 0}}) {
        const auto slot = kvn_address_trackmanager::resolve_free_layer_slot(*registry, row.address);
        // These rows fail for different reasons: the slot is occupied, tokens follow the layer, a
        // number is out of range, or the address does not lead to a track's layer at all.
        if (row.track < 0) {
            EXPECT_FALSE(slot) << row.address;
            continue;
        }
        // An ASSERT, because the lines below dereference the slot.
        ASSERT_TRUE(slot) << row.address;
        EXPECT_EQ(slot->track.target(), show->tracks.tracks[static_cast<std::size_t>(row.track)].widget.get())
            << row.address;
        EXPECT_EQ(slot->index, row.index) << row.address;
        EXPECT_EQ(resolve(row.address), nullptr) << row.address << " still names no widget";
    }
}

TEST_F(WidgetRegistryAddress, OtherResolversGetTheTokensAfterTheirKeyword) {
    // The rest is compared as raw text. The doubled slash in "element/1//pivot" has to arrive
    // unchanged, although the show's own grammar skips empty tokens.
    struct handoff {
        const char* address;
        kvn_test::fake_subresolver& resolver;
        const char* rest;
    };
    for (const handoff& row : {handoff{"/kvn/render/effect/1/param/1", show->render, "effect/1/param/1"},
                               handoff{"/kvn/Keystone/element/1//pivot", show->keystone, "element/1//pivot"},
                               handoff{"/kvn/playlist/container/active", show->playlist, "container/active"}}) {
        // The resolver's answer must come back as the same pointer, which shows that nothing is
        // looked up again after the hand-over.
        EXPECT_EQ(resolve(row.address), row.resolver.get_child("answer").target()) << row.address;
        EXPECT_EQ(row.resolver.seen_rest, row.rest) << row.address;
    }
    // Render is reached by the first row alone, so this is no number of calls. It agrees with the
    // tokens of that whole address: kvn, render, effect, 1, param, 1.
    EXPECT_EQ(show->render.seen_count, 6u);
}

TEST_F(WidgetRegistryAddress, MissingShowObjectsNameNothing) {
    // From here on the registry has no show objects to reach, and the addresses must still return
    // null instead of throwing.
    show.reset();
    for (const char* address : {"/kvn/editor", "/kvn/render", "/kvn/render/opacity", "/kvn/set", "/kvn/patch/1",
                                "/kvn/track/1", "/kvn/fixture/1/trigger", "/kvn/preload/1/trigger"}) {
        EXPECT_EQ(resolve(address), nullptr) << address;
    }
}

// A number far past the bank names nothing and leaves the bank as it is.
TEST_F(WidgetRegistryAddress, FixtureNumbersPastTheBankCreateNothing) {
    // Taken before resolving, because a lookup that grew the bank on demand would show up as extra
    // widgets.
    const std::size_t widgets = registry->widget_count();
    for (const char* address : {"/kvn/fixture/65535/trigger", "/kvn/fixture/65536/layer/opacity",
                                "/kvn/fixture/2147483647/trigger", "/kvn/preload/65535/trigger"}) {
        EXPECT_EQ(resolve(address), nullptr) << address;
    }
    // The bank holds two places, so 1 and 2 are the valid numbers. Places and widgets are checked
    // separately, since either count could grow without the other.
    EXPECT_EQ(show->preloads.get_place_count(), 2);
    EXPECT_EQ(registry->widget_count(), widgets);
}

// Resolving the program's example addresses makes no widget ("/kvn/javascript"
// aside, whose button the context keeps).
TEST_F(WidgetRegistryAddress, ExampleAddressesCreateNothing) {
    const std::size_t widgets = registry->widget_count();
    for (const wxString& address : kvn_osc_address_examples) {
        // The result is dropped on purpose: an example may name nothing in this small show, and
        // what counts is that resolving it leaves no widget behind.
        if (address != "/kvn/javascript") resolve(address);
    }
    EXPECT_EQ(registry->widget_count(), widgets);
    EXPECT_EQ(show->preloads.get_place_count(), 2);
    // Guards against an empty success: resolution really works in this set-up, so the unchanged
    // counts mean something.
    EXPECT_NE(resolve("/kvn/fixture/1/layer/clip/effect/1/param/1"), nullptr);
}

TEST_F(WidgetRegistryAddress, JavascriptIsOneButtonKeptByTheContext) {
    // The first lookup makes the button and later ones must return the same pointer. The word is
    // matched with its case, so "Javascript" names nothing.
    kvn_widget* first = resolve("/kvn/javascript");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->get_type_id(), 1);
    EXPECT_EQ(resolve("/kvn/javascript"), first);
    EXPECT_EQ(resolve("/kvn/Javascript"), nullptr);
}

// Gives the active layer and its matching fixture separate objects, so the pointer a lookup
// returns reveals which of the two routes was taken.
class WidgetRegistryFixtureTranslation : public kvn_test::address_test {
protected:
    void SetUp() override {
        address_test::SetUp();
        // With 8 layers per track, track index 1 and its layer index 2
        // selected, the active layer is fixture 11.
        while (show->preloads.places.size() < 11) {
            show->preloads.places.push_back(std::make_unique<kvn_test::fake_preload>());
        }
        // Without a clip here, the translated ".../clip/speed" address would have nothing to end
        // at.
        fixture_layer().clip = std::make_unique<kvn_test::fake_clip>(std::vector<int>{1});
    }
    // Place 10 follows from 1 * 8 + 2 = 10 counted from zero, which is number 11 in an address.
    kvn_test::fake_layer& fixture_layer() { return show->preloads.places[10]->own_layer; }
    void set_translation(bool on) { config->set(kvn_settings::io_translate_active_to_fixture_mode, on); }

    // The registry reads the setting through the context's store slot.
    kvn_test::scratch_config config;
    // Has to be declared after config: its initializer dereferences config, and members are
    // destroyed in reverse order, so the installation ends before the store it points to is gone.
    const kvn_scoped_install<kvn_config> installed_config{*config};
};

// With the setting off, "active" is not a number a fixture address accepts, so the second address
// names nothing, while the first follows track index 1 and layer index 2.
TEST_F(WidgetRegistryFixtureTranslation, OffResolvesThroughTheActiveLayer) {
    set_translation(false);
    EXPECT_EQ(resolve("/kvn/track/active/layer/active/clip/speed"), show->clip(1, 2).get_child("speed").target());
    EXPECT_EQ(resolve("/kvn/fixture/active/opacity"), nullptr);
}

TEST_F(WidgetRegistryFixtureTranslation, OnResolvesAsTheActiveFixture) {
    set_translation(true);
    EXPECT_EQ(resolve("/kvn/track/active/layer/active/clip/speed"), fixture_layer().clip->get_child("speed").target());
    // No "layer" token is needed here: what follows "fixture/active" is looked up directly in the
    // fixture's own layer.
    EXPECT_EQ(resolve("/kvn/fixture/active/opacity"), fixture_layer().get_child("opacity").target());
    // Only the two prefixes are translated.
    EXPECT_EQ(resolve("/kvn/track/active/layer/1/opacity"), show->layer(1, 0).get_child("opacity").target());
    // The bare layer address, with nothing after the prefix, still names the show's layer and not
    // the fixture's.
    EXPECT_EQ(resolve("/kvn/track/active/layer/active"), &show->layer(1, 2));
}

// Finding the active fixture needs an active track. Without one the lookup throws, unlike an
// address that merely names nothing, so callers must be ready for both outcomes. Addresses with
// explicit numbers keep working.
TEST_F(WidgetRegistryFixtureTranslation, OnWithoutActiveTrackThrowsToTheCaller) {
    set_translation(true);
    show->tracks.active = -1;
    EXPECT_EQ(kvn_test::runtime_error_text([&] { resolve("/kvn/fixture/active/opacity"); }), "Null pointer");
    EXPECT_EQ(resolve("/kvn/track/1/layer/1"), &show->layer(0, 0));
}

}  // namespace
