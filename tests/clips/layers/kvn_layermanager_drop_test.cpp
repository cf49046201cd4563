// Dropping the layer manager onto the set or a patch asks for a snapshot;
// releasing a preview button over the status field removes its layer, over
// another preview button moves the layer there and selects it.
#include <gtest/gtest.h>

#include "clips/layers/kvn_layerpreviewbutton.h"
#include "kvn_layermanager_fixture.h"
#include "widgets/kvn_widget_kind.h"

namespace {

using namespace kvn_layermanager_test;

// Drives the layer manager's drop handling by planting the widget under the pointer in the
// registry's drop_target and then sending a mouse event or a button notification. The target must
// be set first, because the manager looks it up while it handles the release. Results are read
// from the snapshot counter in the track services and from the layers and selection of the tracks.
constexpr int set_kind = 10;

class LayerManagerDrop : public layermanager_test {
protected:
    // Sends the manager what a preview button would report: the slot in the first float and the
    // mouse event kind in the fourth. This bypasses the button, so slot and kind can be chosen
    // freely.
    void release_button(int slot, const kvn_wptr<kvn_widget>& over) {
        registry->drop_target = over;
        layers->receive_notification(
            {static_cast<float>(slot), 0.0f, 0.0f, static_cast<float>(t_widget_mouse_event::kind_release)});
    }
    // Returned as a plain widget pointer, the form drop_target takes.
    kvn_wptr<kvn_widget> button(int slot) { return layers->get_preview_buttons()[slot]; }
};

TEST_F(LayerManagerDrop, ThePatchOrTheSetAsksForASnapshot) {
    struct case_row {
        int kind;
        int snapshots;
    };
    for (const case_row row :
         {case_row{kvn_widget_kind::patch, 1}, case_row{set_kind, 1}, case_row{kvn_widget_kind::button, 0}}) {
        SCOPED_TRACE(row.kind);
        // The counter adds up over the rows, so it restarts for each kind.
        services.snapshots = 0;
        kind_widget& onto = make_widget(row.kind);
        // The drop is accepted for a plain button as well; only the snapshot depends on the kind.
        EXPECT_TRUE(layers->accept_drop(onto.self(), 0));
        EXPECT_EQ(services.snapshots, row.snapshots);
    }
    services.snapshots = 0;
    EXPECT_FALSE(layers->accept_drop(layers->self(), 0)) << "not onto itself";
    EXPECT_FALSE(layers->accept_drop({}, 0));
    EXPECT_EQ(services.snapshots, 0);
}

TEST_F(LayerManagerDrop, LettingGoOverThePatchPanelSnapshots) {
    registry->drop_target = make_widget(kvn_widget_kind::patch).self();
    layers->handle_mouseevent({10, 10, t_widget_mouse_event::kind_press, 0});
    EXPECT_EQ(services.snapshots, 0) << "a press drops nothing";
    layers->handle_mouseevent({10, 10, t_widget_mouse_event::kind_release, 0});
    EXPECT_EQ(services.snapshots, 1);
}

TEST_F(LayerManagerDrop, ReleasedOverTheStatusFieldTheLayerGoes) {
    place(2);
    tracks->select_layer(0);
    release_button(2, make_widget(kvn_widget_kind::status_field).self());
    EXPECT_FALSE(track(0).get_layer(2));
    // The emptied slot's number stays selected even though its layer is gone.
    EXPECT_EQ(track(0).get_selected_layer_index(), 2);
    EXPECT_FALSE(track(1).get_layer(2)) << "the other track untouched";
}

TEST_F(LayerManagerDrop, ReleasedOverAnotherButtonTheLayerMovesThere) {
    const kvn_wptr<kvn_layer> moved = place(2);
    release_button(2, button(5));
    // Weak pointers are compared, so this must be the same layer object and not a copy.
    EXPECT_EQ(track(0).get_layer(5), moved);
    EXPECT_FALSE(track(0).get_layer(2));
    EXPECT_EQ(track(0).get_selected_layer_index(), 5);
}

TEST_F(LayerManagerDrop, ReleasedOverNothingOrAnythingElseItOnlySelects) {
    const kvn_wptr<kvn_layer> kept = place(2);
    // A null target and a widget that is neither a status field nor a preview button must behave
    // alike.
    for (const kvn_wptr<kvn_widget>& over : {kvn_wptr<kvn_widget>(), make_widget(kvn_widget_kind::button).self()}) {
        tracks->select_layer(0);
        release_button(2, over);
        EXPECT_EQ(track(0).get_layer(2), kept);
        EXPECT_EQ(track(0).get_selected_layer_index(), 2);
    }
}

TEST_F(LayerManagerDrop, AnEmptySlotOrALayerWithoutClipIgnoresTheRelease) {
    // Fills slot 0 so that it can be selected below; outside fixture mode an empty slot cannot be.
    place(0);
    // An empty clip pointer still yields a layer, which gives slot 4 a layer without a clip, while
    // slot 3 stays empty.
    const kvn_wptr<kvn_layer> bare = tracks->place_clip({}, -33, 4);
    ASSERT_TRUE(bare);
    tracks->select_layer(0);
    const kvn_wptr<kvn_widget> bin = make_widget(kvn_widget_kind::status_field).self();
    release_button(3, bin);
    release_button(4, bin);
    EXPECT_EQ(track(0).get_layer(4), bare);
    // Had either release been acted on, the selection would have moved to 3 or 4.
    EXPECT_EQ(track(0).get_selected_layer_index(), 0);
}

TEST_F(LayerManagerDrop, OnlyAReleaseCounts) {
    const kvn_wptr<kvn_layer> kept = place(2);
    registry->drop_target = make_widget(kvn_widget_kind::status_field).self();
    // The same message with a release kind would remove the layer, so the kind alone makes the
    // difference.
    layers->receive_notification({2.0f, 0.0f, 0.0f, static_cast<float>(t_widget_mouse_event::kind_press)});
    EXPECT_EQ(track(0).get_layer(2), kept);
}

TEST_F(LayerManagerDrop, TheButtonsOwnReleaseReachesTheManager) {
    const kvn_wptr<kvn_layer> moved = place(1);
    registry->drop_target = button(6);
    // Takes the whole path: the button's mouse handler notifies its target, the manager, with its
    // own index 1, and the layer moves to slot 6.
    layers->get_preview_buttons()[1]->handle_mouseevent({5, 5, t_widget_mouse_event::kind_release, 0});
    EXPECT_EQ(track(0).get_layer(6), moved);
    EXPECT_EQ(track(0).get_selected_layer_index(), 6);
}

}  // namespace
