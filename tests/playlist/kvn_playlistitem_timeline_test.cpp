// The Timeline cell on a driven engine clock and warp speed, with real
// grids, widgets at remote-control addresses and real layers and clips:
// positions and values while it runs, the end, looping and the stop
// request, warp speed, the four cue exits, pause, the reset to a cue,
// receivers (the default one, changes only on change, hand-set values and
// keyframes, addresses that name nothing, layer clips), shared curves,
// the file element and undo; and the Timeline Stop cell.
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "kvn_playlist_cue_cells_fixture.h"
#include "playlist/cells/kvn_playlistitem_timeline.h"
#include "playlist/cells/kvn_playlistitem_timeline_stop.h"
#include "widgets/kvn_app_context.h"

namespace kvn_playlist_test {
namespace {

// A widget that counts the values set on it.
class counting_fader final : public kvn_widget {
public:
    int get_type_id() const override { return 1; }
    // Counts calls that arrive through the virtual setValue(), also when the value is the same as
    // before. The tests write by hand with the qualified kvn_widget::setValue(), which goes round
    // this override, so sets holds what the cells wrote and not what the test wrote.
    void setValue(float value) override {
        ++sets;
        kvn_widget::setValue(value);
    }
    int sets = 0;
};

// Shared by the tests of both cells. A test makes widgets with fader() and cells with timeline(),
// gives the cells curves with drive(), starts them with action() and moves the clock with step().
// The clock stands still between steps, so positions can be checked to the millisecond.
class PlaylistTimelineTest : public cue_cells_fixture {
protected:
    void SetUp() override {
        cue_cells_fixture::SetUp();
        // Four columns by eight cues: column 3 and cue 7 are the highest the tests below place a
        // cell at, so a smaller grid would leave some of them without a place.
        grid().resize(4, 8);
    }
    void TearDown() override {
        // The widgets go before the base fixture is torn down. Left to the destructor of this
        // class they would outlive the base's TearDown(), although they are registered in the
        // registry that the base provides.
        faders.clear();
        cue_cells_fixture::TearDown();
    }

    // A widget at the address holding value, with its default value.
    counting_fader& fader(const std::string& address, float value = 0.0f, float default_value = 0.5f) {
        // The vector holds pointers, so the references handed out earlier stay valid when it grows
        // with the next widget.
        faders.push_back(std::make_unique<counting_fader>());
        counting_fader& made = *faders.back();
        registry.register_address(made.self(), wxString::FromUTF8(address));
        made.set_default_value(default_value);
        // The qualified call skips the counter, so a new widget starts with sets at 0 whatever its
        // first value is.
        made.kvn_widget::setValue(value);
        return made;
    }
    kvn_playlistitem_timeline& timeline(std::uint32_t column = 0, std::uint32_t cue = 0) {
        return cell_at<kvn_playlistitem_timeline>(column, cue, kvn_playlistitem_timeline::type_code);
    }
    // One receiver of the address whose curve rises linearly from y0 to y1.
    static void drive(kvn_playlistitem_timeline& cell, const std::string& address, double y0 = 0.0, double y1 = 1.0) {
        timeline_receiver receiver = cell.make_receiver(wxString::FromUTF8(address));
        // Two pivots with a linear curve make the expected value easy to work out: y0 + (y1 - y0)
        // * position / duration. With 0 to 1 over 30000 ms, 15000 ms gives 0.5 and 9000 ms gives
        // 0.3.
        receiver.curve->set_curve({{0.0, y0}, {1.0, y1}}, kvn_splinecontrol::loop_hold, kvn_splinecontrol::linear);
        cell.receivers.push_back(receiver);
    }
    // One frame ms later: the cells update.
    void step(std::int64_t ms, std::initializer_list<kvn_playlistitem_timeline*> cells) {
        // The clock moves before the cells update, so they see the new time. A step of 0 is a
        // frame in which no time has passed; several tests use it to show what an update does by
        // itself. Cells that are not in the list are not updated.
        set_now(services.now + ms);
        for (kvn_playlistitem_timeline* cell : cells) cell->update();
    }

    std::vector<std::unique_ptr<counting_fader>> faders;
};

using PlaylistCellXmlTimelineTest = PlaylistTimelineTest;

TEST_F(PlaylistTimelineTest, RunsEndsLoopsAndWarpsCaseByCase) {
    struct row {
        const char* name;
        std::function<void()> run;
    };
    // The rows capture the fixture by reference and run one after another in the loop below, each
    // with its own widget and cell. Unless a row sets duration_ms, the cell has its initial 30000
    // ms.
    const std::vector<row> rows{
        {"30000 ms: half way at 15000, the end values and stop at 30000",
         [&] {
             counting_fader& target = fader("/kvn/test/a");
             auto& cell = timeline();
             drive(cell, "/kvn/test/a");
             cell.action();
             step(15000, {&cell});
             EXPECT_EQ(cell.position_ms, 15000);
             EXPECT_NEAR(target.get_value(), 0.5, 1e-5);
             EXPECT_TRUE(cell.is_running());
             EXPECT_EQ(cell.get_remaining_ms(), 15000);
             // The elapsed time now equals the duration exactly. That already counts as the end:
             // the position stays at 30000 instead of wrapping to 0, and the last value of the
             // curve is written in this same frame.
             step(15000, {&cell});
             EXPECT_FALSE(cell.is_running());
             EXPECT_EQ(cell.position_ms, 30000);
             EXPECT_FLOAT_EQ(target.get_value(), 1.0f);
         }},
        {"looping: 45000 ms in is half way; after a stop request the next frame ends it",
         [&] {
             counting_fader& target = fader("/kvn/test/a");
             auto& cell = timeline();
             drive(cell, "/kvn/test/a");
             cell.loop = true;
             cell.action();
             // One whole pass and a half: 45000 - 30000 = 15000, so the position wraps while the
             // elapsed time runs on past the duration.
             step(45000, {&cell});
             EXPECT_TRUE(cell.is_running());
             EXPECT_EQ(cell.position_ms, 15000);
             EXPECT_NEAR(target.get_value(), 0.5, 1e-5);
             cell.request_stop();
             // No time passes here. The elapsed 45000 ms are already past the duration, so once
             // the request stops the looping the cell is at its end, and it jumps from 0.5 to the
             // end value 1.0.
             step(0, {&cell});
             EXPECT_FALSE(cell.is_running());
             EXPECT_FLOAT_EQ(target.get_value(), 1.0f);
         }},
        {"warp speed 2: a 30000 ms timeline ends after 15000 ms",
         [&] {
             counting_fader& target = fader("/kvn/test/a");
             auto& cell = timeline();
             drive(cell, "/kvn/test/a");
             // Warp scales the time between frames: 7500 ms of the engine clock are 15000 ms of
             // the timeline, half of its 30000. It has to be set before action() so that the whole
             // run goes at one speed.
             services.warp = 2.0;
             cell.action();
             step(7500, {&cell});
             EXPECT_NEAR(target.get_value(), 0.5, 1e-5);
             step(7500, {&cell});
             EXPECT_FALSE(cell.is_running());
             EXPECT_FLOAT_EQ(target.get_value(), 1.0f);
         }},
        {"zero duration: the end values at once",
         [&] {
             counting_fader& target = fader("/kvn/test/a");
             auto& cell = timeline();
             drive(cell, "/kvn/test/a", 0.2, 0.8);
             // Position divided by duration has no value here. The cell has to take the end of the
             // curve, 0.8, without that division, and its position stays 0, which is also its
             // duration.
             cell.duration_ms = 0;
             cell.action();
             step(0, {&cell});
             EXPECT_FALSE(cell.is_running());
             EXPECT_FLOAT_EQ(target.get_value(), 0.8f);
             EXPECT_EQ(cell.position_ms, 0);
         }},
        {"an engine time beyond 2^31 ms",
         [&] {
             counting_fader& target = fader("/kvn/test/a");
             auto& cell = timeline();
             drive(cell, "/kvn/test/a");
             // The start time, 2147488648, does not fit a signed 32-bit integer, so the cell has
             // to keep it in 64 bits. The shift is done on an int64_t for the same reason.
             set_now((std::int64_t{1} << 31) + 5000);
             cell.action();
             step(15000, {&cell});
             EXPECT_TRUE(cell.is_running());
             EXPECT_EQ(cell.position_ms, 15000);
             EXPECT_NEAR(target.get_value(), 0.5, 1e-5);
         }},
        {"a start at engine time 0 runs",
         [&] {
             fader("/kvn/test/a");
             auto& cell = timeline();
             drive(cell, "/kvn/test/a");
             // A start time of 0 is a real start here, so it cannot double as the sign for a cell
             // that is not running.
             set_now(0);
             cell.action();
             step(3000, {&cell});
             EXPECT_TRUE(cell.is_running());
             EXPECT_EQ(cell.position_ms, 3000);
         }},
        {"pause freezes the position; playing on continues from it",
         [&] {
             counting_fader& target = fader("/kvn/test/a");
             auto& cell = timeline();
             drive(cell, "/kvn/test/a");
             cell.action();
             step(6000, {&cell});
             playlist->toggle_play_pause();
             ASSERT_TRUE(playlist->is_paused());
             // The 9000 ms spent paused must not count. In all 18000 ms pass on the clock, but the
             // position goes 6000, 6000, 9000, and the value 0.2, 0.2, 0.3.
             step(9000, {&cell});
             EXPECT_EQ(cell.position_ms, 6000);
             EXPECT_NEAR(target.get_value(), 0.2, 1e-5);
             EXPECT_TRUE(cell.is_running());
             playlist->toggle_play_pause();
             ASSERT_FALSE(playlist->is_paused());
             step(3000, {&cell});
             EXPECT_EQ(cell.position_ms, 9000);
             EXPECT_NEAR(target.get_value(), 0.3, 1e-5);
         }},
    };
    for (const row& one : rows) {
        SCOPED_TRACE(one.name);
        // The cells are cleared before the widgets they drive, so no cell is left whose target has
        // just been destroyed under it.
        grid().clear();
        faders.clear();
        services.warp = 1.0;
        // An ASSERT inside a row returns from its lambda and not from the test, so a row may end
        // with the playlist still paused. The call is a toggle, hence the check: without it a
        // playing playlist would be paused here.
        if (playlist->is_paused()) playlist->toggle_play_pause();
        // Brings the clock back from the rows that moved it to 0 or beyond 2^31.
        set_now(120000);
        one.run();
    }
    EXPECT_TRUE(errors().empty());
}

TEST_F(PlaylistTimelineTest, TheFourStopBehavioursOnCueExit) {
    struct row {
        std::uint32_t behavior;
        float value_at_exit;     // just after the exit, from 0.25
        bool running_after;      // after the exit
        std::int64_t end_after;  // ms after the exit to the end (0: ended)
    };
    // The exit comes at 7500 of 30000 ms, value 0.25. Behaviour 0 stops there, 1 goes to the end
    // at once, 2 plays the remaining 22500 ms and 3 reaches the end within 750 ms. The 7 stands
    // for a number outside the four, as a file could hold; it acts like 2.
    for (const row& one : std::vector<row>{{0, 0.25f, false, 0},
                                           {1, 1.0f, false, 0},
                                           {2, 0.25f, true, 22500},
                                           {3, 0.25f, true, 750},
                                           {7, 0.25f, true, 22500}}) {
        SCOPED_TRACE("behaviour " + std::to_string(one.behavior));
        grid().clear();
        faders.clear();
        counting_fader& target = fader("/kvn/test/a");
        auto& cell = timeline();
        drive(cell, "/kvn/test/a");
        cell.stop_behavior = one.behavior;
        cell.action();
        step(7500, {&cell});
        cell.post_action();
        EXPECT_FLOAT_EQ(target.get_value(), one.value_at_exit);
        EXPECT_EQ(cell.is_running(), one.running_after);
        if (one.behavior == 1) {
            EXPECT_EQ(cell.position_ms, cell.duration_ms);
        }
        // A cell that ended at the exit gets one more frame, 1000 ms later. If it still drove its
        // receiver, the value would move on from the one it had at the exit.
        if (one.end_after == 0) {
            step(1000, {&cell});
            EXPECT_FLOAT_EQ(target.get_value(), one.value_at_exit) << "no more changes";
            continue;
        }
        // Pins the end to the millisecond: still running one before it, ended at it. For behaviour
        // 3 that is 749 and 750 ms after the exit.
        step(one.end_after - 1, {&cell});
        EXPECT_TRUE(cell.is_running());
        step(1, {&cell});
        EXPECT_FALSE(cell.is_running());
        EXPECT_FLOAT_EQ(target.get_value(), 1.0f);
    }
}

// The curves have ranges that do not overlap, so the value left in a widget tells which cell wrote
// it: 0.15 would be the end of cue 2, 0.35 is the end of cue 3 and 0.7 would be the start of cue
// 7.
TEST_F(PlaylistTimelineTest, AResetToACueAppliesOnlyTheNearestTimelineAboveIt) {
    counting_fader& shared = fader("/kvn/test/a", 0.9f);
    counting_fader& far_only = fader("/kvn/test/b", 0.9f);
    auto& top = timeline(0, 2);
    drive(top, "/kvn/test/a", 0.05, 0.15);
    drive(top, "/kvn/test/b", 0.05, 0.15);
    auto& nearest = timeline(0, 3);
    drive(nearest, "/kvn/test/a", 0.25, 0.35);
    auto& below = timeline(0, 7);
    drive(below, "/kvn/test/a", 0.7, 0.8);
    counting_fader& other_column = fader("/kvn/test/c", 0.9f);
    auto& beside = timeline(1, 2);
    drive(beside, "/kvn/test/c", 0.4, 0.6);
    // All four are started but no frame is stepped, so the widgets still hold 0.9 and whatever
    // differs after the reset was written by the reset.
    for (auto* cell : {&top, &nearest, &below, &beside}) cell->action();

    grid().reset_all_from(5);
    EXPECT_FLOAT_EQ(shared.get_value(), 0.35f) << "the end values of cue 3 win over the start of cue 7";
    EXPECT_FLOAT_EQ(far_only.get_value(), 0.9f) << "cue 2 only stops";
    EXPECT_FLOAT_EQ(other_column.get_value(), 0.6f) << "each column has its own nearest timeline";
    EXPECT_EQ(nearest.position_ms, nearest.duration_ms);
    EXPECT_EQ(below.position_ms, 0);
    for (auto* cell : {&top, &nearest, &below, &beside}) {
        EXPECT_FALSE(cell->is_running());
        // A reset cell also lets go of the widgets it had looked up. This holds for the nearest
        // cell too, although it has just written its end values through them.
        for (const timeline_receiver& receiver : cell->receivers) EXPECT_FALSE(receiver.target);
    }
}

TEST_F(PlaylistTimelineTest, TheDefaultReceiverIsAFlatCurveAtTheWidgetsDefault) {
    struct row {
        const char* name;
        bool track_exists;
        int pivots_setting;  // 0: not set
        float expected_y;
        std::vector<float> expected_x;
    };
    // Pivots lie evenly from 0 to 1 at i / (n - 1), so four give 0, 1/3, 2/3 and 1. Numbers below
    // 2 are raised to 2, since a curve needs both its ends. Without a widget at the address the
    // curve lies at 0.5.
    for (const row& one : std::vector<row>{{"track 1 with default 0.7", true, 0, 0.7f, {0.0f, 1.0f}},
                                           {"no track 1", false, 0, 0.5f, {0.0f, 1.0f}},
                                           {"four pivots", false, 4, 0.5f, {0.0f, 1.0f / 3, 2.0f / 3, 1.0f}},
                                           {"one pivot is two", false, 1, 0.5f, {0.0f, 1.0f}},
                                           {"no pivot is two", false, -5, 0.5f, {0.0f, 1.0f}}}) {
        SCOPED_TRACE(one.name);
        grid().clear();
        faders.clear();
        if (one.pivots_setting != 0) {
            cfg->set_int("/windows/misc/playlistgrid/plitemdefault", "timeline_default_pivots", one.pivots_setting);
        }
        // The widget's value 0.0 and its default 0.7 differ on purpose, so that a curve built from
        // the current value would fail the check.
        if (one.track_exists) fader("/kvn/track/1", 0.0f, 0.7f);
        auto& cell = timeline();
        EXPECT_TRUE(cell.receivers.empty());
        // The cell was not started. An update alone gives a cell without receivers its default
        // one, which is why the other tests call drive() before their first step.
        cell.update();
        ASSERT_EQ(cell.receivers.size(), 1u);
        EXPECT_EQ(cell.receivers[0].address, "/kvn/track/1");
        const auto points = cell.receivers[0].curve->pivot_points();
        ASSERT_EQ(points.size(), one.expected_x.size());
        for (std::size_t i = 0; i < points.size(); ++i) {
            EXPECT_NEAR(points[i].first, one.expected_x[i], 1e-6);
            EXPECT_NEAR(points[i].second, one.expected_y, 1e-6);
        }
        EXPECT_FALSE(cell.receivers[0].target) << "making a receiver keeps no resolution";
        // Puts the number of pivots back to 2, because a row with the setting 0 writes none and
        // would otherwise run with the number of the row before it.
        cfg->set_int("/windows/misc/playlistgrid/plitemdefault", "timeline_default_pivots", 2);
    }
}

TEST_F(PlaylistTimelineTest, AWidgetIsSetOnlyWhenItsCurveMovesAndAHandSetValueWinsForAFrame) {
    counting_fader& target = fader("/kvn/test/a");
    auto& cell = timeline();
    drive(cell, "/kvn/test/a");
    cell.receivers[0].auto_keyframe = true;
    cell.action();
    step(3000, {&cell});
    EXPECT_EQ(target.sets, 1);
    step(0, {&cell});
    EXPECT_EQ(target.sets, 1) << "no new position, no new value";

    // Written past the counter. The cell can notice it only by comparing the widget's value with
    // the one it set last, 0.1.
    target.kvn_widget::setValue(0.9f);  // by hand
    step(3000, {&cell});
    EXPECT_EQ(target.sets, 1) << "the hand-set value wins in the frame it is seen";
    EXPECT_FLOAT_EQ(target.get_value(), 0.9f);
    // The position is now 9000 of 30000. The cell writes 0.3 from the straight line first, then
    // the pivot with the hand-set 0.9 goes in at x = 0.3. It therefore lies at the frame after the
    // one in which the change was seen, which was at 0.2.
    step(3000, {&cell});
    EXPECT_EQ(target.sets, 2) << "the timeline drives it again";
    EXPECT_NEAR(target.get_value(), 0.3, 1e-5) << "the value of before the keyframe";
    const auto points = cell.receivers[0].curve->pivot_points();
    ASSERT_EQ(points.size(), 3u) << "auto keyframe: a pivot with the hand-set value";
    EXPECT_NEAR(points[1].first, 0.3, 1e-5);
    EXPECT_NEAR(points[1].second, 0.9, 1e-5);

    // A request is good for one frame: the update at 12000 ms takes the widget's 0.1, puts a pivot
    // at x = 0.4 and clears the flag. Pivots are kept in the order of x, so the new one is third,
    // between 0.3 and 1.
    cell.receivers[0].keyframe_requested = true;
    target.kvn_widget::setValue(0.1f);
    step(3000, {&cell});
    EXPECT_FALSE(cell.receivers[0].keyframe_requested);
    const auto keyed = cell.receivers[0].curve->pivot_points();
    ASSERT_EQ(keyed.size(), 4u) << "Key: a pivot at the position with the widget's value";
    EXPECT_NEAR(keyed[2].first, 0.4, 1e-5);
    EXPECT_NEAR(keyed[2].second, 0.1, 1e-5);
    EXPECT_TRUE(errors().empty());
}

TEST_F(PlaylistTimelineTest, AddressesThatNameNothingAreSkippedEverywhere) {
    // With the active layer translated to a fixture and no fixtures there,
    // an address of the active layer names nothing either.
    kvn_config& context_store = kvn_app_context::current().config();
    context_store.set_bool("/io/", "translate_active_to_fixture_mode", true);
    counting_fader& target = fader("/kvn/test/a");
    auto& cell = timeline();
    // The two addresses without a widget come first, so a loop that gave up at the first failed
    // lookup would leave the third receiver undriven.
    drive(cell, "/kvn/nothing/here");
    drive(cell, "/kvn/track/active/layer/active/opacity");
    drive(cell, "/kvn/test/a");
    cell.stop_behavior = kvn_playlistitem_timeline::jump_to_end;
    cell.action();
    for (int i = 0; i < 3; ++i) step(3000, {&cell});
    EXPECT_NEAR(target.get_value(), 0.3, 1e-5);
    EXPECT_FALSE(cell.receivers[0].target);
    EXPECT_FALSE(cell.receivers[1].target);
    cell.post_action();
    EXPECT_FLOAT_EQ(target.get_value(), 1.0f);
    // Nothing lies above cue 0, so the cell is among those reset to their start and writes the
    // first value of its curve, 0.0. The receivers without a target are passed over here as well.
    grid().reset_all_from(0);
    EXPECT_FLOAT_EQ(target.get_value(), 0.0f);
    EXPECT_TRUE(cell.get_layer_clips().empty());
    EXPECT_TRUE(errors().empty());
    EXPECT_TRUE(log.texts(wxLOG_Warning).empty());
    // The checks above are all EXPECTs, so this line is reached even after a failure. An ASSERT
    // would return before it and leave the setting on in the shared context.
    context_store.set_bool("/io/", "translate_active_to_fixture_mode", false);
}

TEST_F(PlaylistTimelineTest, LayerClipsAreFoundByTheirAddressAndSoughtOnScrub) {
    kvn_layer& layer = make_layer(1.0);
    registry.register_address(layer.self(), "/kvn/track/active/layer/active/");
    auto& cell = timeline();
    drive(cell, "/kvn/track/ACTIVE/layer/active/opacity");
    drive(cell, "/kvn/render/opacity");
    drive(cell, "/kvn/track/active/layer/active/scale");
    drive(cell, "/kvn/track/2/layer/1/opacity");
    // Two of the four addresses lie under the one the layer is registered at, the first in spite
    // of its capital letters. The render address names no layer, and nothing is registered for
    // track 2.
    const auto clips = cell.get_layer_clips();
    ASSERT_EQ(clips.size(), 2u) << "once per receiver of the layer";
    EXPECT_EQ(clips[0].target(), layer.get_clip().target());

    cell.action();
    step(1000, {&cell});
    // Scrubbing is two steps: the position is set, then seek_to_position() carries it to the clips
    // and the curves. Clips are sought by time, not by fraction: 1000 ms is 0.25 of the clip but
    // 1/30 of the timeline.
    cell.position_ms = 1000;
    cell.seek_to_position();
    EXPECT_TRUE(playlist->is_paused()) << "scrubbing a running timeline pauses the playlist";
    EXPECT_NEAR(layer.get_clip()->get_position(), 0.25, 1e-6) << "1000 ms of a 4000 ms clip";
    EXPECT_NEAR(cell.get_active_receiver().curve->get_position(), 1000.0 / 30000.0, 1e-6);
}

TEST_F(PlaylistTimelineTest, CopiedReceiversKeepTheirCurvesAfterTheFirstCellGoes) {
    counting_fader& target = fader("/kvn/test/a");
    auto& first = timeline(0, 0);
    drive(first, "/kvn/test/a");
    auto& second = timeline(0, 1);
    // Copying the list copies pointers, so both cells now work on the same curve objects and an
    // edit through one would show in the other.
    second.receivers = first.receivers;
    const kvn_splinecontrol* curve = first.receivers[0].curve.get();
    // Replacing the cell destroys it, so the reference first must not be used from here on. The
    // raw curve pointer was taken before for the comparison, and the second cell's share keeps the
    // curve alive.
    grid().set_new_item(kvn_pack_position(0, 0), 0);
    ASSERT_EQ(second.receivers[0].curve.get(), curve);
    second.action();
    step(15000, {&second});
    EXPECT_NEAR(target.get_value(), 0.5, 1e-5);
    EXPECT_TRUE(errors().empty());
}

TEST_F(PlaylistTimelineTest, AReplacedCellLeavesThePerFrameList) {
    auto& cell = timeline(0, 0);
    const kvn_wptr<kvn_widget> ref = cell.self();
    auto& kept = timeline(1, 0);
    EXPECT_TRUE(registry.is_updating_widget(ref));
    // The weak reference taken above shows that the old cell is really gone. The frame_update()
    // below then walks the list, which would touch the destroyed cell if its entry had stayed.
    grid().set_new_item(kvn_pack_position(0, 0), 0);
    EXPECT_FALSE(ref);
    EXPECT_TRUE(registry.is_updating_widget(kept.self()));
    registry.frame_update();
    EXPECT_TRUE(errors().empty());
}

TEST_F(PlaylistTimelineTest, UndoBringsTheReceiversBackWithTheSameCurves) {
    auto& cell = timeline();
    drive(cell, "/kvn/test/a");
    drive(cell, "/kvn/test/b");
    // Raw pointers, because the test asks for the same curve objects and not for equal copies. The
    // stored undo state has to hold on to the first curve while the receiver that used it is
    // erased.
    const auto curves = std::make_pair(cell.receivers[0].curve.get(), cell.receivers[1].curve.get());
    cell.duration_ms = 5000;
    cell.push_undo_state();
    cell.receivers.erase(cell.receivers.begin());
    cell.duration_ms = 9000;
    // The edited state is stored as well, so undo() steps from this one back to the state with
    // 5000 ms and two receivers.
    cell.push_undo_state();
    cell.undo();
    ASSERT_EQ(cell.receivers.size(), 2u);
    EXPECT_EQ(cell.duration_ms, 5000);
    EXPECT_EQ(cell.receivers[0].curve.get(), curves.first);
    EXPECT_EQ(cell.receivers[1].curve.get(), curves.second);
    EXPECT_EQ(cell.receivers[1].address, "/kvn/test/b");
}

TEST_F(PlaylistCellXmlTimelineTest, TheMultiReceiverElementIsWrittenAndReadBack) {
    auto& cell = timeline();
    drive(cell, "/kvn/test/a", 0.1, 0.9);
    drive(cell, "/kvn/test/b", 0.3, 0.4);
    cell.duration_ms = 12345;
    cell.loop = true;
    cell.stop_behavior = 3;
    cell.curve_type = 2;
    const std::string xml = xml_of(cell);
    // rfind with position 0 matches only at the very start, so this fixes the element's name and
    // the order of its first four attributes, which the reader of a file would not notice.
    EXPECT_EQ(xml.rfind("<PlaylistItemTimeline TimelineDuration=\"12345\" TimelineLoop=\"1\" "
                        "TimelineStopBehavior=\"3\" TimelineCurveType=\"2\" ",
                        0),
              0u)
        << xml;
    EXPECT_NE(xml.find("<TimelineReceiverElement TimelineReceiver=\"/kvn/test/a\"><TimelineSpline><SplineCurve"),
              std::string::npos)
        << xml;

    auto& loaded = timeline(0, 1);
    auto element = parse(xml);
    loaded.load_xml(element.get(), 0);
    EXPECT_EQ(loaded.duration_ms, 12345);
    EXPECT_TRUE(loaded.loop);
    EXPECT_EQ(loaded.stop_behavior, 3u);
    EXPECT_EQ(loaded.curve_type, 2u);
    ASSERT_EQ(loaded.receivers.size(), 2u);
    EXPECT_EQ(loaded.receivers[1].address, "/kvn/test/b");
    EXPECT_EQ(loaded.receivers[0].curve->pivot_points(), cell.receivers[0].curve->pivot_points());
    EXPECT_EQ(loaded.receivers[1].curve->pivot_points(), cell.receivers[1].curve->pivot_points());
    EXPECT_EQ(loaded.receivers[0].curve->get_loop_mode(), 0) << "the loop type reaches no curve on loading";
    EXPECT_TRUE(errors().empty());
}

TEST_F(PlaylistCellXmlTimelineTest, TheSingleReceiverFormMissingAttributesAndACorruptElement) {
    auto& cell = timeline();
    // The address stands on the element itself. In this form the spline is its direct child, and a
    // receiver child next to it is not read: one receiver results, not two.
    auto single = parse(
        "<PlaylistItemTimeline TimelineReceiver=\"/kvn/test/one\"><TimelineSpline><SplineCurve Curvetype=\"3\">"
        "<Pivot x=\"0\" y=\"0.25\"/><Pivot x=\"1\" y=\"0.75\"/></SplineCurve></TimelineSpline>"
        "<TimelineReceiverElement TimelineReceiver=\"/kvn/test/two\"/></PlaylistItemTimeline>");
    cell.load_xml(single.get(), 0);
    ASSERT_EQ(cell.receivers.size(), 1u);
    EXPECT_EQ(cell.receivers[0].address, "/kvn/test/one");
    EXPECT_EQ(cell.duration_ms, 30000) << "missing attributes keep the fields";
    EXPECT_EQ(cell.stop_behavior, 2u);

    // Loaded into the same cell again: the list is replaced and not added to, so there are two
    // receivers and not three.
    auto reused = parse(
        "<PlaylistItemTimeline TimelineDuration=\"500\"><TimelineReceiverElement TimelineReceiver=\"/kvn/test/x\"/>"
        "<TimelineReceiverElement/></PlaylistItemTimeline>");
    cell.load_xml(reused.get(), 0);
    ASSERT_EQ(cell.receivers.size(), 2u);
    EXPECT_EQ(cell.receivers[1].address, "/kvn/test/x") << "a child without the attribute reuses the address";
    EXPECT_EQ(cell.duration_ms, 500);
    EXPECT_FLOAT_EQ(cell.receivers[1].curve->evaluate_y(0.5), 0.5f) << "a flat curve without a spline";
    EXPECT_TRUE(errors().empty());

    // The bytes of the second address are not valid UTF-8, so reading fails halfway. The load does
    // not roll back: the new duration and the first receiver stay, and the receivers of the load
    // before are gone. It comes last because it logs an error, which the check above must not see.
    auto corrupt = parse(
        "<PlaylistItemTimeline TimelineDuration=\"700\"><TimelineReceiverElement TimelineReceiver=\"/kvn/a\"/>"
        "<TimelineReceiverElement TimelineReceiver=\"\xff\xfe\"/></PlaylistItemTimeline>");
    cell.load_xml(corrupt.get(), 0);
    EXPECT_TRUE(logged("LS002: Cannot load kvn_playlistitem_timeline element. Possibly corrupted file."));
    EXPECT_EQ(cell.duration_ms, 700) << "what was read stays";
    EXPECT_EQ(cell.receivers.size(), 1u);
}

// ---- the Timeline Stop cell ----------------------------------------------------------------

using PlaylistTimelineStopTest = PlaylistTimelineTest;
using PlaylistCellXmlTimelineStopTest = PlaylistTimelineTest;

TEST_F(PlaylistTimelineStopTest, ItStopsOnlyRunningTimelinesAboveItInItsColumn) {
    grid().resize(4, 8);
    std::vector<kvn_playlistitem_timeline*> above;
    for (std::uint32_t cue = 0; cue < 5; ++cue) above.push_back(&timeline(2, cue));
    // Asks for the cell at cue 4 a second time, which the loop already made. The last pointer is
    // set to the cell this call returns, so the list holds no pointer to one that was replaced.
    auto& idle = timeline(2, 4);
    above.back() = &idle;
    auto& below = timeline(2, 6);
    auto& beside = timeline(3, 1);
    for (std::size_t i = 0; i + 1 < above.size(); ++i) above[i]->action();
    below.action();
    beside.action();
    auto& stop = cell_at<kvn_playlistitem_timeline_stop>(2, 5, kvn_playlistitem_timeline_stop::type_code);
    stop.action();
    // No frame follows the stop, so the request can still be seen as a flag. The last entry is
    // left out since it is the idle cell; i + 1 < size() also holds for an empty list, where
    // size() - 1 would wrap.
    for (std::size_t i = 0; i + 1 < above.size(); ++i) EXPECT_TRUE(above[i]->stop_requested) << i;
    EXPECT_FALSE(idle.stop_requested) << "never started";
    EXPECT_FALSE(below.stop_requested);
    EXPECT_FALSE(beside.stop_requested);

    // This cell takes the place of the timeline at cue 0, so above[0] must not be used after it.
    auto& first = cell_at<kvn_playlistitem_timeline_stop>(2, 0, kvn_playlistitem_timeline_stop::type_code);
    first.action();  // nothing above cue 0
    EXPECT_EQ(first.get_remaining_ms(), 0);
}

TEST_F(PlaylistTimelineStopTest, TheStartTimeRuleEndsALoopAfterItsRestPlusTheStopDuration) {
    struct row {
        std::int32_t stop_duration;
        bool loop;
        std::int64_t elapsed_after;  // elapsed time right after the stop
        std::int64_t ends_after;
    };
    // All rows stop at position 3000 of 10000. The stop sets the elapsed time to 7000 minus the
    // stop duration, and the end follows 10000 minus that later: 7000 - 2000 = 5000 leaves 5000
    // ms. With 9000 it is -2000, a start that lies in the future, and the cell must run for 12000
    // ms.
    for (const row& one : std::vector<row>{
             {0, true, 7000, 3000}, {2000, true, 5000, 5000}, {0, false, 7000, 3000}, {9000, true, -2000, 12000}}) {
        SCOPED_TRACE("stop duration " + std::to_string(one.stop_duration));
        grid().clear();
        faders.clear();
        counting_fader& target = fader("/kvn/test/a");
        auto& cell = timeline(0, 2);
        drive(cell, "/kvn/test/a");
        cell.duration_ms = 10000;
        cell.loop = one.loop;
        cell.action();
        // Looping, 13000 ms wrap to 3000. Without looping 3000 are stepped directly, so both kinds
        // reach the stop at the same position.
        step(one.loop ? 13000 : 3000, {&cell});
        ASSERT_EQ(cell.position_ms, 3000);
        auto& stop = cell_at<kvn_playlistitem_timeline_stop>(0, 3, kvn_playlistitem_timeline_stop::type_code);
        stop.stop_duration_ms = one.stop_duration;
        stop.action();
        // The stop acts on the start time and leaves the position to the next update, so the
        // effect is read from the clock here.
        EXPECT_EQ(services.now - cell.start_time_ms, one.elapsed_after);
        step(one.ends_after - 1, {&cell});
        EXPECT_TRUE(cell.is_running());
        step(1, {&cell});
        EXPECT_FALSE(cell.is_running());
        EXPECT_FLOAT_EQ(target.get_value(), 1.0f);
    }
}

TEST_F(PlaylistCellXmlTimelineStopTest, TheStopDurationElementAndTheLabel) {
    auto& stop = cell_at<kvn_playlistitem_timeline_stop>(0, 1, kvn_playlistitem_timeline_stop::type_code);
    stop.stop_duration_ms = 1500;
    const std::string xml = xml_of(stop);
    EXPECT_EQ(xml.rfind("<PlaylistItemTimelineStop TimelineStopDuration=\"1500\" ", 0), 0u) << xml;
    auto& loaded = cell_at<kvn_playlistitem_timeline_stop>(0, 2, kvn_playlistitem_timeline_stop::type_code);
    auto element = parse(xml);
    loaded.load_xml(element.get(), 0);
    EXPECT_EQ(loaded.stop_duration_ms, 1500);
    // Without the attribute the field is left alone, so a fresh cell keeps its 0.
    auto missing = parse("<PlaylistItemTimelineStop/>");
    auto& fresh = cell_at<kvn_playlistitem_timeline_stop>(0, 3, kvn_playlistitem_timeline_stop::type_code);
    fresh.load_xml(missing.get(), 0);
    EXPECT_EQ(fresh.stop_duration_ms, 0);

    fresh.update_label();
    EXPECT_EQ(fresh.get_text(), "Timeline Stop");
    // The label is the cell's own text if there is one and the fixed name otherwise. Setting
    // CellText alone changes nothing shown until update_label() runs.
    fresh.CellText = "Fade out loops";
    fresh.update_label();
    EXPECT_EQ(fresh.get_text(), "Fade out loops");
    EXPECT_EQ(fresh.get_description(), "This Item will stop a Running Timeline");
    EXPECT_TRUE(errors().empty());
}

}  // namespace
}  // namespace kvn_playlist_test
