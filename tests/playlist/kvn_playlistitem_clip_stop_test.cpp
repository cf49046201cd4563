// The Clip Stop and Reset Counter cells: the clips of the running Clip
// Trigger cells of the own column and grid leave their tracks, a trigger
// whose layer no track holds stays running; the runtime counter restarts
// at every play.
#include "kvn_playlist_cue_cells_fixture.h"
#include "playlist/cells/kvn_playlistitem_clear.h"
#include "playlist/cells/kvn_playlistitem_reset_counter.h"

namespace kvn_playlist_test {
namespace {

using PlaylistClipStopTest = cue_cells_fixture;

TEST_F(PlaylistClipStopTest, OnlyTheOwnColumnAndGridLoseTheirClips) {
    grid().resize(2, 3);
    playlist->add_grid();
    kvn_playlistcontainer& other_grid = playlist->grid(1);
    other_grid.resize(2, 3);

    kvn_layer& own = make_layer();
    kvn_layer& gone = make_layer();
    kvn_layer& beside = make_layer();
    kvn_playlistitem_trigger& own_trigger = running_trigger(0, 0, own);
    kvn_playlistitem_trigger& gone_trigger = running_trigger(0, 1, gone);
    running_trigger(1, 0, beside);
    // The clip of this trigger left its track by other means.
    services.held_layers.erase(std::find(services.held_layers.begin(), services.held_layers.end(), &gone));
    other_grid.set_new_item(kvn_pack_position(0, 0), kvn_playlistitem_trigger::type_code);
    auto other_ref = other_grid.get_item(kvn_pack_position(0, 0));
    kvn_layer& elsewhere = make_layer();
    dynamic_cast<kvn_playlistitem_trigger&>(*other_ref).set_layer(kvn_wptr<kvn_layer>(&elsewhere));
    other_grid.set_running(other_ref, kvn_wptr<kvn_layer>(&elsewhere));

    auto& stop = cell_at<kvn_playlistitem_clear>(0, 2, kvn_playlistitem_clear::type_code);
    stop.action();
    EXPECT_TRUE(removed(own));
    EXPECT_FALSE(removed(beside));
    EXPECT_FALSE(removed(elsewhere));
    const kvn_playlistitem_ref_set still = grid().get_running_items(0);
    EXPECT_FALSE(still.contains(kvn_wptr<kvn_playlistitem>(&own_trigger)));
    EXPECT_TRUE(still.contains(kvn_wptr<kvn_playlistitem>(&gone_trigger))) << "no track held its layer";
    EXPECT_EQ(grid().get_running_items(1).size(), 1u);
    EXPECT_EQ(other_grid.get_running_items(0).size(), 1u);

    // Nothing running in the column: nothing to do.
    services.removed_layers.clear();
    other_grid.set_new_item(kvn_pack_position(1, 2), kvn_playlistitem_clear::type_code);
    other_grid.get_item(kvn_pack_position(1, 2))->action();
    EXPECT_TRUE(services.removed_layers.empty());
    EXPECT_EQ(stop.get_remaining_ms(), 0);
    stop.update_label();
    EXPECT_EQ(stop.get_text(), "Clear Clips");
}

TEST_F(PlaylistClipStopTest, EveryResetCounterPlayRestartsTheRuntimeCounterAndNothingElse) {
    grid().resize(1, 2);
    kvn_layer& layer = make_layer(0.5);
    running_trigger(0, 0, layer);
    auto& reset = cell_at<kvn_playlistitem_reset_counter>(0, 1, kvn_playlistitem_reset_counter::type_code);
    reset.action();
    EXPECT_EQ(services.counter_restarts, 1);
    reset.post_action();
    reset.action();
    EXPECT_EQ(services.counter_restarts, 2);
    EXPECT_TRUE(services.removed_layers.empty());
    EXPECT_EQ(grid().get_running_items(0).size(), 1u);
    reset.update_label();
    EXPECT_EQ(reset.get_text(), "Reset Counter");
}

}  // namespace
}  // namespace kvn_playlist_test
