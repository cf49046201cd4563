// The editor's remote-control addresses below "/kvn/preload" and the
// reverse address of widgets in a preload's layer settings.
#include <gtest/gtest.h>

#include <vector>

#include "kvn_editor_test_fixture.h"

namespace {

using EditorAddress = kvn_test::editor_test;

// The number may stand before or after the name, and upper or lower case makes no difference. What
// follows a preload's layer goes on down into its clip, effects and parameters.
TEST_F(EditorAddress, PreloadAddressesResolveOverTheBankAsItStands) {
    kvn_widget* const add2 = &control(2, "Add");
    kvn_test::fake_layer& layer1 = preload(1).own_layer;
    const struct {
        // Each address is paired with the very widget it must find, compared by pointer, so a
        // widget of the same name in another preload would fail the row. A null pointer means that
        // the address must find nothing.
        const char* address;
        kvn_widget* expected;
    } rows[] = {
        {"/kvn/preload/2/add", add2},
        {"/kvn/preload/add/2", add2},
        {"/kvn/preload/2/ADD", add2},
        {"/kvn/PRELOAD/Add/2", add2},
        {"/kvn/preload/3/TRIGGER", preload(3).get_child("trigger").get()},
        {"/kvn/preload/trigger/3", preload(3).get_child("trigger").get()},
        {"/kvn/preload/4", &preload(4)},
        {"/kvn/preload/1/layer", &layer1},
        {"/kvn/preload/1/LAYER/opacity", layer1.get_child("opacity").get()},
        {"/kvn/preload/layer/1/opacity", layer1.get_child("opacity").get()},
        {"/kvn/preload/1/layer/clip/effect/1/param/1", &layer1.clip->param(0, 0)},
        // Without a number: the editor's own command receivers.
        {"/kvn/preload/add", editor->get_child("add").get()},
        {"/kvn/preload/SWAP", editor->get_child("swap").get()},
        {"/kvn/preload/flipflop/x", editor->get_child("flipflop").get()},
        // Names nothing.
        {"/kvn/preload", nullptr},
        {"/kvn/preload/0/add", nullptr},
        {"/kvn/preload/-1/add", nullptr},
        {"/kvn/preload/x/y", nullptr},
        {"/kvn/preload/5/add", nullptr},  // an empty place
        {"/kvn/preload/6/add", nullptr},  // past the bank
        {"/kvn/preload/65537", nullptr},
        {"/kvn/preload/2/swap", nullptr},  // a preload has no such control
        {"/kvn/preload/2/3", nullptr},
    };
    for (const auto& row : rows) EXPECT_EQ(resolve(row.address), row.expected) << row.address;
    // The bank holds the filled places and one empty place. Looking up numbers 5, 6 and 65537 must
    // not make it grow, since an address may carry any number.
    EXPECT_EQ(show->preloads.get_place_count(), filled_places + 1) << "resolution creates no place";
}

TEST_F(EditorAddress, WidgetsOfAPreloadLayerHaveThePreloadAddressAndResolveBack) {
    kvn_test::fake_layer& layer2 = preload(2).own_layer;
    kvn_widget& opacity = *layer2.get_child("opacity");
    // The first argument is the widget's parent and the second the widget itself. The address is
    // built with the number first, the one form used in this direction, although lookup takes
    // both.
    EXPECT_EQ(editor->preload_layer_address_of(layer2.self(), opacity.self()), "/kvn/preload/2/layer/opacity");
    kvn_test::fake_clip& clip1 = *preload(1).own_layer.clip;
    // The parent may also be the clip inside the layer. The address then gets a "clip" step before
    // the name of the control.
    EXPECT_EQ(editor->preload_layer_address_of(clip1.self(), clip1.get_child("speed")),
              "/kvn/preload/1/layer/clip/speed");
    // A track's layer is no preload's.
    kvn_test::fake_layer& track_layer = show->layer(0, 0);
    // An empty address is the answer for a layer outside the preloads, so a caller can tell that
    // the widget belongs elsewhere.
    EXPECT_EQ(editor->preload_layer_address_of(track_layer.self(), track_layer.get_child("opacity")), "");

    // Gathers the controls of each filled preload's layer, of its clip and of the clip's effect
    // slots, so that the round trip below covers more than the few named addresses. Places count
    // from 1.
    std::vector<kvn_widget*> widgets;
    for (int p = 1; p <= filled_places; ++p) {
        kvn_test::fake_layer& layer = preload(p).own_layer;
        for (auto& child : layer.children_owned) widgets.push_back(child.get());
        // A layer may have no clip. Its own controls are in the list by then, and just the clip's
        // part is passed over.
        if (!layer.clip) continue;
        for (auto& child : layer.clip->children_owned) widgets.push_back(child.get());
        for (auto& slot : layer.clip->effect_slots) {
            for (auto& param : slot.params) widgets.push_back(param.get());
        }
    }
    for (kvn_widget* widget : widgets) {
        // Three ways have to agree for each widget: the registry's address, the editor's address
        // made from parent and widget, and the lookup that leads back to the same pointer. The
        // prefix is asserted first, so the test stops at the first widget whose address lies
        // elsewhere.
        const wxString address = registry->address_of(widget->self());
        ASSERT_TRUE(address.StartsWith("/kvn/preload/")) << address;
        EXPECT_EQ(editor->preload_layer_address_of(widget->get_parent(), widget->self()), address);
        EXPECT_EQ(resolve(address), widget) << address;
    }
}

}  // namespace
