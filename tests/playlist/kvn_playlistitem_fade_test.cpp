// The Fade cell on a driven engine clock with real clips and layers and
// Clip Trigger cells running in its column: the fade of the layers'
// Opacity, the clear after the fade, the bar and the remaining time, the
// label, and the values of a file brought into range where they are used.
#include <functional>
#include <string>
#include <vector>

#include "kvn_playlist_cue_cells_fixture.h"
#include "playlist/cells/kvn_playlistitem_fade.h"
#include "widgets/kvn_value_fade.h"

namespace kvn_playlist_test {
namespace {

using PlaylistFadeTest = cue_cells_fixture;

// Plays a fade against running triggers and checks opacity, pending clears, bar and remaining time
// at chosen clock values. The rows of the large test share one fixture: run_rows resets the grid
// and the clock, then a row starts its triggers, places the fade cell, calls action() and moves
// the clock with advance(). A fade runs in the layer's own Opacity, while its clear waits as a
// time condition on the layer's clip, so both go on apart from the cell. The label test needs
// neither layers nor a clock.
class PlaylistFadeCases : public PlaylistFadeTest {
protected:
    // The fade cell of column 0 at cue 1, fading to target over time.
    kvn_playlistitem_fade& fade(std::int32_t time, double target, bool clear, std::uint32_t column = 0) {
        // The cell sits at cue 1, so the rows put their triggers at cues 0 and 2. The fields are
        // written directly, without a range check, which lets a row pass in values such as a time
        // of -300.
        auto& cell = cell_at<kvn_playlistitem_fade>(column, 1, kvn_playlistitem_fade::type_code);
        cell.FadeTargetTime = time;
        cell.FadeTargetValue = target;
        cell.ClearAfterFade = clear;
        return cell;
    }
    // Each name goes into SCOPED_TRACE, so a failed expectation names its row, and the rows after
    // it still run.
    void run_rows(const std::vector<std::pair<const char*, std::function<void()>>>& rows) {
        for (const auto& [name, run] : rows) {
            SCOPED_TRACE(name);
            // Two columns of four cues hold every position the rows use. The grid and the lists in
            // services outlive a row, so without these resets a trigger or a removed layer of one
            // row would count in the next.
            grid().resize(2, 4);
            grid().clear();
            grid().stop_all_running();
            services.removed_layers.clear();
            services.held_layers.clear();
            // Going back to 120000 each time lets the rows state their conditions as fixed text: a
            // fade of 1000 ms must wait for "millis > 121000".
            set_now(120000);
            run();
        }
    }
};

TEST_F(PlaylistFadeCases, FadesClearsBarsAndRemainingTimeCaseByCase) {
    run_rows({
        {"0.25 to 1.0 over 2000 ms, mid-way and at the end",
         [&] {
             kvn_layer& layer = make_layer(0.25);
             running_trigger(0, 0, layer);
             fade(2000, 1.0, false).action();
             advance(1000);
             // Half of the time covers half of the way: 0.25 + (1.0 - 0.25) * 1000 / 2000 = 0.625.
             EXPECT_DOUBLE_EQ(layer.get_opacity(), 0.625);
             advance(1000);
             EXPECT_EQ(layer.get_opacity(), 1.0) << "exactly the target at the end";
             EXPECT_FALSE(layer.Opacity.get_value_fade().is_running());
         }},
        {"a fade in column 2 leaves the triggers of column 1",
         [&] {
             kvn_layer& layer = make_layer(0.8);
             running_trigger(0, 0, layer);
             // The last argument is the column counted from 0, so this is the column that the
             // row's name calls 2.
             kvn_playlistitem_fade& cell = fade(1000, 0.0, true, 1);
             EXPECT_TRUE(cell.collect_target_layers().empty());
             cell.action();
             EXPECT_FALSE(layer.Opacity.get_value_fade().is_running());
             EXPECT_TRUE(waiting_conditions::texts(*layer.get_clip()).empty());
             advance(2000);
             EXPECT_FALSE(removed(layer));
             EXPECT_NEAR(layer.get_opacity(), 0.8, 1e-6);
         }},
        {"two triggers sharing a layer: one fade and one clear",
         [&] {
             kvn_layer& layer = make_layer(1.0);
             running_trigger(0, 0, layer);
             running_trigger(0, 2, layer);
             kvn_playlistitem_fade& cell = fade(1000, 0.0, true);
             // Both triggers lead to the same layer, so collecting has to drop the duplicate.
             // Otherwise the clip would get the same clear condition twice, which the comparison
             // of the whole list below would show.
             EXPECT_EQ(cell.collect_target_layers().size(), 1u);
             cell.action();
             EXPECT_EQ(waiting_conditions::texts(*layer.get_clip()), std::vector<std::string>{"millis > 121000"});
         }},
        {"time 0 without the clear: the target at the next update",
         [&] {
             kvn_layer& layer = make_layer(1.0);
             running_trigger(0, 0, layer);
             kvn_playlistitem_fade& cell = fade(0, 0.3, false);
             cell.action();
             EXPECT_EQ(cell.progress_fraction(), 0.0) << "no bar from a zero time";
             // An advance by 0 updates the layer without moving the clock, which is enough for a
             // fade of no length to reach its target.
             advance(0);
             EXPECT_NEAR(layer.get_opacity(), 0.3, 1e-6);
             // With a zero time there is nothing to divide by: the fraction is 0 at the moment of
             // the action and 1 one millisecond later.
             advance(1);
             EXPECT_EQ(cell.progress_fraction(), 1.0);
             EXPECT_TRUE(waiting_conditions::texts(*layer.get_clip()).empty());
         }},
        {"time 0 with the clear: removed on the first frame after the action",
         [&] {
             kvn_layer& layer = make_layer(1.0);
             running_trigger(0, 0, layer);
             fade(0, 0.0, true).action();
             EXPECT_EQ(waiting_conditions::texts(*layer.get_clip()), std::vector<std::string>{"millis > 120000"});
             // The condition is strictly greater: 120000 > 120000 is false, so the layer stays
             // until the clock shows 120001.
             advance(0);
             EXPECT_FALSE(removed(layer));
             advance(1);
             EXPECT_TRUE(removed(layer));
         }},
        {"playing the cue again mid-fade restarts from the opacity of then",
         [&] {
             kvn_layer& layer = make_layer(1.0);
             running_trigger(0, 0, layer);
             kvn_playlistitem_fade& cell = fade(1000, 0.0, false);
             cell.action();
             advance(500);
             EXPECT_DOUBLE_EQ(layer.get_opacity(), 0.5);
             // The second action takes the current 0.5 as its start and the full 1000 ms as its
             // length. Half of that leaves 0.25, where the first fade would have reached 0.
             cell.action();
             advance(500);
             EXPECT_DOUBLE_EQ(layer.get_opacity(), 0.25) << "the full time again";
             advance(500);
             EXPECT_EQ(layer.get_opacity(), 0.0);
         }},
        {"the cue exit removes the bar; the fade and the clear go on",
         [&] {
             kvn_layer& layer = make_layer(1.0);
             running_trigger(0, 0, layer);
             kvn_playlistitem_fade& cell = fade(1000, 0.0, true);
             cell.action();
             advance(500);
             EXPECT_NEAR(cell.progress_fraction(), 0.5, 1e-6);
             // post_action() resets what the cell shows, so the remaining time is the whole 1000
             // again. It leaves the layer's fade and the clip's condition alone: opacity is 0 at
             // 121000 and the layer goes at 121001.
             cell.post_action();
             EXPECT_EQ(cell.progress_fraction(), 0.0);
             EXPECT_EQ(cell.get_remaining_ms(), 1000);
             advance(500);
             EXPECT_EQ(layer.get_opacity(), 0.0);
             EXPECT_FALSE(removed(layer));
             advance(1);
             EXPECT_TRUE(removed(layer));
         }},
        {"the clear takes a trigger started during the fade and spares one that stopped",
         [&] {
             kvn_layer& first = make_layer(1.0);
             kvn_playlistitem_trigger& stopping = running_trigger(0, 0, first);
             kvn_layer& kept = make_layer(1.0);
             running_trigger(1, 0, kept);
             fade(1000, 0.0, true).action();
             advance(500);
             // This layer did not run at the action, so it has no condition of its own. It is
             // removed all the same because the clear looks up the running layers of the column
             // when it fires, here at 121001, not when the fade begins.
             kvn_layer& later = make_layer(1.0);
             running_trigger(0, 2, later);
             // Taking first's trigger out of the running ones spares its layer, yet the condition
             // on first's clip still fires and carries out the clear.
             grid().set_running(kvn_wptr<kvn_playlistitem>(&stopping), {});
             advance(501);
             EXPECT_TRUE(removed(later));
             EXPECT_FALSE(removed(first));
             EXPECT_FALSE(removed(kept)) << "another column's trigger";
         }},
        {"a clip deleted before the clear takes its clear with it",
         [&] {
             kvn_layer& layer = make_layer(1.0);
             running_trigger(0, 0, layer);
             fade(1000, 0.0, true).action();
             kvn_wptr<kvn_clip> clip = layer.get_clip();
             // The trigger keeps running and the layer still exists, so a clear that survived
             // would find it. The condition belongs to the clip and ends with it.
             clip.destroy_target();
             advance(1001);
             EXPECT_FALSE(removed(layer));
         }},
        {"a layer without a clip is faded without a clear, the others go on",
         [&] {
             // A clear needs a clip to wait on, so this layer can queue none. It is still removed,
             // by the clear that waits on the other layer's clip.
             kvn_layer& bare = make_layer(1.0, false);
             kvn_layer& other = make_layer(1.0);
             running_trigger(0, 0, bare);
             running_trigger(0, 2, other);
             kvn_playlistitem_fade& cell = fade(1000, 0.0, true);
             EXPECT_NO_THROW(cell.action());
             EXPECT_TRUE(bare.Opacity.get_value_fade().is_running());
             EXPECT_TRUE(other.Opacity.get_value_fade().is_running());
             EXPECT_EQ(waiting_conditions::texts(*other.get_clip()), std::vector<std::string>{"millis > 121000"});
             advance(1001);
             EXPECT_TRUE(removed(bare)) << "the clear removes every running layer of the column";
             EXPECT_TRUE(removed(other));
         }},
        {"each clip gets its own \"millis > \" condition",
         [&] {
             kvn_layer& one = make_layer(1.0);
             kvn_layer& two = make_layer(1.0);
             running_trigger(0, 0, one);
             running_trigger(0, 2, two);
             set_now(182400);
             fade(2500, 0.0, true).action();
             // 182400 + 2500 = 184900, worked out once at the action and given to both clips.
             EXPECT_EQ(waiting_conditions::texts(*one.get_clip()), std::vector<std::string>{"millis > 184900"});
             EXPECT_EQ(waiting_conditions::texts(*two.get_clip()), std::vector<std::string>{"millis > 184900"});
         }},
        {"no running trigger: the bar runs and the remaining time goes below zero",
         [&] {
             kvn_playlistitem_fade& cell = fade(1000, 0.0, true);
             EXPECT_EQ(cell.get_remaining_ms(), 1000);
             cell.action();
             advance(400);
             EXPECT_EQ(cell.get_remaining_ms(), 600);
             EXPECT_NEAR(cell.progress_fraction(), 0.4, 1e-6) << "narrowed to float";
             // Neither value is cut off at the end of the fade: after 1400 of 1000 ms the
             // remaining time is 1000 - 1400 = -400 and the fraction 1400 / 1000 = 1.4.
             advance(1000);
             EXPECT_EQ(cell.get_remaining_ms(), -400);
             EXPECT_NEAR(cell.progress_fraction(), 1.4, 1e-6);
         }},
        {"a file's values are brought into range where they are used",
         [&] {
             kvn_layer& layer = make_layer(0.5);
             running_trigger(0, 0, layer);
             // The time -300 counts as 0, which gives the condition "millis > 120000", and the
             // target 1.7 counts as 1.0. Below, -2.0 counts as 0.0 in the same way.
             kvn_playlistitem_fade& cell = fade(-300, 1.7, true);
             cell.action();
             EXPECT_EQ(waiting_conditions::texts(*layer.get_clip()), std::vector<std::string>{"millis > 120000"});
             advance(0);
             EXPECT_EQ(layer.get_opacity(), 1.0);
             EXPECT_EQ(cell.FadeTargetTime, -300) << "the stored value stays as read";
             cell.FadeTargetValue = -2.0;
             cell.FadeTargetTime = 100;
             cell.action();
             advance(100);
             EXPECT_EQ(layer.get_opacity(), 0.0);
         }},
    });
}

// The label joins the title and the stored milliseconds, while a CellText replaces all of it, time
// included. The fields are set directly, so update_label() follows each change to rebuild the
// text. The description does not depend on CellText.
TEST_F(PlaylistFadeTest, TheLabelIsTheTitleAndTheTimeUnlessACellTextIsSet) {
    grid().resize(1, 2);
    auto& cell = cell_at<kvn_playlistitem_fade>(0, 1, kvn_playlistitem_fade::type_code);
    cell.FadeTargetTime = 1500;
    cell.update_label();
    EXPECT_EQ(cell.get_text(), "Fade | 1500");
    cell.CellText = "Fade out intro";
    cell.update_label();
    EXPECT_EQ(cell.get_text(), "Fade out intro");
    EXPECT_EQ(cell.get_description(), "This Item will fade an already Running Clip");
}

}  // namespace
}  // namespace kvn_playlist_test
