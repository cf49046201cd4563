// Playing a Clip Trigger on a driven engine clock, with fake preloads and
// real clips and layers: the delayed start, the end conditions, the fades,
// "auto" and "manual, end clip", the cue exit, a missing layer, pause,
// rehearsal key points, the layer's address, remaining time and the
// rehearsal range taken on selection.
#include <memory>
#include <string>
#include <vector>

#include <wx/tokenzr.h>

#include "clips/kvn_clip_fixture.h"
#include "foundation/system/kvn_shell_state.h"
#include "kvn_playlist_fixture.h"
#include "playlist/cells/kvn_playlistitem_jump_calls.h"
#include "playlist/trigger/kvn_playlistitem_trigger.h"
#include "support/kvn_fake_track_services.h"
#include "widgets/kvn_value_fade.h"
#include "widgets/kvn_widget_conditions.h"

namespace kvn_playlist_test {
namespace {

// The texts of the conditions waiting on a widget.
struct condition_peek : kvn_widget {
    // Naming the base member through condition_peek gives a pointer to a member of kvn_widget, so
    // it reads the conditions of a widget that is not a condition_peek at all. A negative number
    // returns the texts of all conditions, another one filters on condition.number. A widget
    // without a condition list gives an empty vector, the same as one whose list is empty.
    static std::vector<std::string> texts(kvn_widget& widget, std::int32_t number = -1) {
        const auto& held = widget.*(&condition_peek::conditions);
        std::vector<std::string> out;
        if (!held) return out;
        for (const t_widget_condition& condition : held->list()) {
            if (number < 0 || condition.number == number) out.push_back(condition.text);
        }
        return out;
    }
};

// A condition cell whose jump target the test sets.
class jump_cell final : public kvn_playlistitem, public kvn_playlistitem_jump_calls {
public:
    jump_cell(kvn_playlistcontainer& grid, std::uint64_t position, std::int32_t target)
        : kvn_playlistitem(grid, position), target_(target) {
        Type = 7;
    }
    void draw_settings() override {}
    wxString get_description() override { return {}; }
    std::int32_t get_jump_target() const override { return target_; }

private:
    std::int32_t target_;
};

// The fixture creates the clips and layers with new and keeps them as kvn_wptr, so TearDown has to
// destroy them explicitly. The media objects and the two service objects are members and outlive
// TearDown, which matters because the clips and layers were built on them.
class PlaylistTriggerPlayTest : public playlist_fixture {
protected:
    void SetUp() override {
        playlist_fixture::SetUp();
        // A fixed start time lets the tests expect literal texts: a wait of 1000 ms from 182400
        // reads "millis > 183400".
        set_now(182400);
    }
    void TearDown() override {
        // Layers go before the clips they were given, and both go before the base fixture takes
        // down its own state.
        for (kvn_wptr<kvn_layer>& layer : layers) layer.destroy_target();
        for (kvn_wptr<kvn_clip>& clip : clips) clip.destroy_target();
        playlist_fixture::TearDown();
    }

    // The fake services and the engine clock are separate values. They are written together so
    // that code reading either one sees the same millisecond; setting just one would let them
    // drift apart.
    void set_now(std::int64_t ms) {
        services.now = ms;
        kvn_shell::set_engine_time(static_cast<double>(ms));
    }
    // At 40 ms a frame, 100 frames make a clip of about 4000 ms. The media sits behind a
    // unique_ptr, so the raw pointer handed to set_media stays valid when the vector grows, and
    // the returned reference is to the heap object, not to an element of clips.
    kvn_clip& make_clip(unsigned frames, int kind = kvn_media_kind::movie) {
        medias.push_back(std::make_unique<kvn_test::clip_fake_media>(frames, 40.0f, kind));
        auto* clip = new kvn_clip(clip_services);
        clip->set_media(medias.back().get(), true);
        clips.emplace_back(clip);
        return *clip;
    }
    // The preload at the 0-based place (frames of 40 ms) and the layer with
    // its own clip that playing it gives.
    kvn_layer& prepare_preload(std::int32_t place, unsigned frames = 100, int kind = kvn_media_kind::movie) {
        // Two clips are made on purpose: the preload stays at its place while the layer gets
        // another one, so a test can tell which of them the cell works on.
        services.preloads[place] = kvn_wptr<kvn_clip>(&make_clip(frames, kind));
        auto* layer = new kvn_layer(layer_services);
        layers.emplace_back(layer);
        layer->set_clip(kvn_wptr<kvn_clip>(&make_clip(frames, kind)));
        // There is a single slot for the next layer, so each call replaces the layer prepared
        // before. Call this right before the action that should receive the layer.
        services.next_layer = layers.back();
        return *layer;
    }
    kvn_playlistitem_trigger& trigger(std::uint32_t column, std::uint32_t cue) {
        grid().set_new_item(kvn_pack_position(column, cue), kvn_playlistitem_trigger::type_code);
        // The cast is to a reference, so a cell of another type at this position throws
        // std::bad_cast instead of handing back a null pointer.
        return dynamic_cast<kvn_playlistitem_trigger&>(*grid().get_item(kvn_pack_position(column, cue)));
    }
    // One frame later: the cell's and the layer's per-frame updates.
    void advance(std::int64_t ms, kvn_playlistitem_trigger& cell, kvn_layer* layer = nullptr) {
        // The clock has to move before the updates, or they would still work with the previous
        // time. Pass the layer when a test looks at its opacity, since its Opacity is updated here
        // only then.
        set_now(services.now + ms);
        cell.update();
        if (layer) layer->Opacity.update();
    }
    std::vector<std::string> debug_lines() const { return log.texts(wxLOG_Debug); }

    kvn_test::clip_fake_services clip_services;
    kvn_test::default_track_services layer_services;
    std::vector<std::unique_ptr<kvn_test::clip_fake_media>> medias;
    std::vector<kvn_wptr<kvn_clip>> clips;
    std::vector<kvn_wptr<kvn_layer>> layers;
};

TEST_F(PlaylistTriggerPlayTest, ADelayedStartWaitsOnTheEngineClockWithATenthOfABar) {
    grid().resize(1, 2);
    kvn_playlistitem_trigger& cell = trigger(0, 0);
    kvn_layer& layer = prepare_preload(0);
    // The threshold is the current time plus the delay, 182400 + 1000 = 183400, written as a
    // condition on the cell itself.
    cell.StartDelay = 1000;
    cell.action();
    EXPECT_EQ(condition_peek::texts(cell), std::vector<std::string>{"millis > 183400"});
    EXPECT_TRUE(services.played_places.empty());
    EXPECT_DOUBLE_EQ(cell.get_progress_marks().bar, 0.1);
    // This lands exactly on 183400. The comparison is strict, so nothing plays until the single
    // millisecond added below.
    advance(1000, cell);
    EXPECT_TRUE(services.played_places.empty()) << "the condition holds only after its time";
    advance(1, cell);
    EXPECT_EQ(services.played_places, std::vector<std::int32_t>{0});
    EXPECT_EQ(cell.get_layer().target(), &layer);
    EXPECT_TRUE(condition_peek::texts(cell).empty());
    // Once the clip runs, the bar no longer shows the fixed 0.1 of the waiting phase but follows
    // the position of the layer's clip.
    EXPECT_DOUBLE_EQ(cell.get_progress_marks().bar, layer.get_clip()->get_position());

    kvn_playlistitem_trigger& immediate = trigger(0, 1);
    prepare_preload(1);
    // StartDelay keeps its default of 0 here and the clock is not advanced, so the second entry in
    // played_places can only come from the call itself.
    immediate.action();
    EXPECT_EQ(services.played_places.size(), 2u) << "no delay starts within the call";
}

// One case for the table below: the cell's settings, whether its cue is the last one of the grid,
// and the condition texts expected on the clip, in order.
struct end_row {
    const char* mode;
    int kind;
    std::int32_t repeat;
    bool clear;
    bool last_cue;
    std::int32_t fade_out;
    std::vector<std::string> texts;
};

TEST_F(PlaylistTriggerPlayTest, EndConditionTextsFollowModeMediaKindRepeatsAndClearOnEnd) {
    // The first text of a row starts the fade out, the second, present with ClearOnEnd, drops the
    // fade-out time. For an end at 4000 ms and frames of 40 ms the first row gives 4000 - 80 -
    // 1000 = 2920 and 3920. RepeatPlayback 2 means three passes, hence end_as_ms*3. Pictures and
    // text have no two-frame margin. In "manual" the repeats are left out of the text, and
    // conditions appear only on the last cue; "manual, end clip" sets none at the start.
    const std::vector<end_row> rows{
        {"default",
         kvn_media_kind::movie,
         0,
         true,
         false,
         1000,
         {"(progress_as_ms)>=(end_as_ms*1- one_frame_in_ms*2)-1000",
          "(progress_as_ms)>=(end_as_ms*1- one_frame_in_ms*2)"}},
        {"auto",
         kvn_media_kind::movie,
         2,
         false,
         false,
         1000,
         {"(progress_as_ms)>=(end_as_ms*3- one_frame_in_ms*2)-1000"}},
        {"default", kvn_media_kind::picture, 0, false, false, 250, {"(progress_as_ms)>=(end_as_ms*1)-250"}},
        {"manual", kvn_media_kind::text, 3, false, true, 500, {"(progress_as_ms)>=(end_as_ms)-500"}},
        {"manual",
         kvn_media_kind::movie,
         0,
         true,
         true,
         0,
         {"(progress_as_ms)>=(end_as_ms- one_frame_in_ms*2)-0", "(progress_as_ms)>=(end_as_ms- one_frame_in_ms*2)"}},
        {"manual", kvn_media_kind::movie, 0, true, false, 1000, {}},
        {"manual, end clip", kvn_media_kind::pdf, 0, true, false, 1000, {}},
    };
    for (const end_row& row : rows) {
        SCOPED_TRACE(std::string(row.mode) + " kind " + std::to_string(row.kind));
        // The trigger always sits at cue 0, so a grid of one cue makes it the last cue and a grid
        // of two does not.
        grid().set_grid_size(kvn_pack_position(1, row.last_cue ? 1 : 2));
        kvn_playlistitem_trigger& cell = trigger(0, 0);
        kvn_layer& layer = prepare_preload(0, 100, row.kind);
        cell.ClipTriggerMode = row.mode;
        cell.RepeatPlayback = row.repeat;
        cell.ClearOnEnd = row.clear;
        cell.FadeOutTime = row.fade_out;
        cell.action();
        // The end conditions wait on the layer's clip, unlike the start delay, which waits on the
        // cell.
        EXPECT_EQ(condition_peek::texts(*layer.get_clip()), row.texts);
        // The next row puts a new trigger at the same position, so the clip of this row must not
        // be left running in the column.
        grid().stop_all_running();
    }
    EXPECT_TRUE(errors().empty());
}

TEST_F(PlaylistTriggerPlayTest, TheLayerFadesInToThePreloadsOpacityAndOutAtTheClipEnd) {
    grid().resize(1, 2);
    kvn_playlistitem_trigger& cell = trigger(0, 0);
    kvn_layer& layer = prepare_preload(0);
    // The fade needs its target before the action starts it. With the default FadeInTime of 1000
    // ms, 500 ms give half of 0.8, which is 0.4.
    services.layer_opacity = 0.8;
    cell.action();
    EXPECT_DOUBLE_EQ(layer.get_opacity(), 0.0);
    advance(500, cell, &layer);
    EXPECT_NEAR(layer.get_opacity(), 0.4, 0.01);
    // 1100 ms in total is past the end of the fade, so this also shows that the opacity stops at
    // 0.8 and does not overshoot.
    advance(600, cell, &layer);
    EXPECT_NEAR(layer.get_opacity(), 0.8, 0.01);

    // Number 33 is delivered by hand, so the clip does not have to play to its end. The fade out
    // counts from this moment, again 1000 ms: 0.4 after 500 ms and 0 once 1100 ms have passed.
    cell.receive_notification(t_widget_notification{33.0f, 0.0f, 0.0f, 0.0f});
    advance(500, cell, &layer);
    EXPECT_NEAR(layer.get_opacity(), 0.4, 0.01);
    advance(600, cell, &layer);
    EXPECT_NEAR(layer.get_opacity(), 0.0, 0.01);
    EXPECT_FALSE(playlist->is_play_requested()) << "\"manual\" asks for no cue";

    cell.ClipTriggerMode = "auto";
    // The same notification is sent again and only the mode has changed, so the play request comes
    // from "auto" alone.
    cell.receive_notification(t_widget_notification{33.0f, 0.0f, 0.0f, 0.0f});
    EXPECT_TRUE(playlist->is_play_requested());
}

TEST_F(PlaylistTriggerPlayTest, ManualEndClipHoldsTheGoUntilTheClipReachesItsEnd) {
    grid().resize(1, 3);
    kvn_playlistitem_trigger& cell = trigger(0, 0);
    kvn_layer& layer = prepare_preload(0);
    cell.set_trigger_mode("manual, end clip");
    // The first Go plays cue 0 and leaves the pointer at cue 1. The second one finds the clip
    // still running, keeps the pointer where it is and puts condition 35 on the clip instead.
    grid().play_func(true);
    ASSERT_EQ(grid().get_cue_pointer(), 1);
    grid().play_func(true);
    EXPECT_EQ(grid().get_cue_pointer(), 1) << "the Go waits for the clip";
    // The 1000 in the text is the cell's FadeOutTime, so for a clip ending at 4000 ms the next cue
    // would come at 3000 ms, when the fade out is due.
    EXPECT_EQ(condition_peek::texts(*layer.get_clip(), 35),
              std::vector<std::string>{"(position_as_ms)>=(end_as_ms - 1000)"});
    // Without a fade-out time the wait ends two frames before the clip's end, 3920 ms for an end
    // at 4000. The last text in the list is taken because this is the second request for the same
    // number.
    cell.FadeOutTime = 0;
    cell.play_next_at_clip_end();
    EXPECT_EQ(condition_peek::texts(*layer.get_clip(), 35).back(), "(position_as_ms)>=(end_as_ms - one_frame_in_ms*2)");
    // Delivering 35 stands in for the condition coming true; it releases the held Go and the
    // pointer moves on to cue 2.
    cell.receive_notification(t_widget_notification{35.0f, 0.0f, 0.0f, 0.0f});
    EXPECT_EQ(grid().get_cue_pointer(), 2);
}

TEST_F(PlaylistTriggerPlayTest, TheCueExitKeepsTheClipForALaterTriggerAndFadesItOtherwise) {
    const wxLogLevel previous = wxLog::GetLogLevel();
    // The expected lines are debug messages, which are only logged at a high enough level. The
    // level is global to wxLog, so the previous one is put back at the end of the test.
    wxLog::SetLogLevel(wxLOG_Max);
    struct exit_row {
        const char* name;
        std::int32_t jump_target;  // a condition cell at cue 5; -1: none
        bool later_trigger;        // a trigger at cue 6
        bool keeps_running;
        const char* line;
    };
    // Cues count from 0: the cell under test is at 2, the jump cell at 5 and the later trigger at
    // 7. The clip is kept only if playing on reaches that trigger. A jump to 6 still leads to 7,
    // while jumps to 1 or 2 turn back before it, and a target of -33 is treated like having no
    // next trigger.
    const std::vector<exit_row> rows{
        {"later trigger", -1, true, true, "pl2: item 0,2 skip remove, wait for next trigger to be current"},
        {"gap", -1, false, false, "pl2: item 0,2 gap but no next trigger to be current"},
        {"jump back", 1, true, false, "pl2: item 0,2 gap but no next trigger to be current"},
        {"jump to itself", 2, true, false, "pl2: item 0,2 gap but no next trigger to be current"},
        {"jump not found", -33, true, false, "pl2: item 0,2 gap but no next trigger to be current"},
        {"jump forward", 6, true, true, "pl2: item 0,2 skip remove, wait for next trigger to be current"},
    };
    for (const exit_row& row : rows) {
        SCOPED_TRACE(row.name);
        log.clear();
        grid().resize(1, 8);
        // Cells of the previous row would change the search for a next trigger, so each row starts
        // from an empty grid.
        grid().clear();
        kvn_playlistitem_trigger& cell = trigger(0, 2);
        kvn_layer& layer = prepare_preload(2);
        if (row.jump_target != -1) {
            grid().place_cell(std::make_shared<jump_cell>(grid(), kvn_pack_position(0, 5), row.jump_target));
        }
        if (row.later_trigger) trigger(0, 7);
        cell.action();
        // The action has just started a fade in. It is ended first, so that a fade running after
        // post_action can only be the fade out; otherwise the rows that keep their clip would
        // report a running fade too.
        layer.Opacity.get_value_fade().stop_at_current();
        layer.Opacity.update();
        // The pointer stands on cue 3, which is empty in every row. This is the gap the log lines
        // speak of.
        grid().set_cue_pointer(3);
        cell.post_action();
        EXPECT_EQ(layer.Opacity.get_value_fade().is_running(), !row.keeps_running);
        // Condition 34 waits for the removal of the clip, so it is present exactly when the fade
        // out was started.
        EXPECT_EQ(condition_peek::texts(*layer.get_clip(), 34).size(), row.keeps_running ? 0u : 1u);
        const auto lines = debug_lines();
        EXPECT_NE(std::find(lines.begin(), lines.end(), row.line), lines.end());
        grid().stop_all_running();
    }

    // The cue being played holds a trigger: the stop path at once, and with
    // "Clear on end" the removal after the fade-out time.
    grid().clear();
    kvn_playlistitem_trigger& cell = trigger(0, 2);
    kvn_layer& layer = prepare_preload(2);
    trigger(0, 3);
    cell.action();
    grid().set_cue_pointer(3);
    cell.post_action();
    EXPECT_TRUE(layer.Opacity.get_value_fade().is_running());
    // The clock has not moved in this test, so the removal is due at 182400 plus the default
    // FadeOutTime of 1000.
    EXPECT_EQ(condition_peek::texts(*layer.get_clip(), 34).back(), "millis > 183400");
    wxLog::SetLogLevel(previous);
}

TEST_F(PlaylistTriggerPlayTest, NoLayerWarnsAndStopsTheColumnsRunningClips) {
    grid().resize(2, 3);
    kvn_playlistitem_trigger& running = trigger(0, 0);
    kvn_layer& held = prepare_preload(0);
    services.held_layers.push_back(&held);
    running.action();
    ASSERT_EQ(grid().get_running_items(0).size(), 1u);

    kvn_playlistitem_trigger& cell = trigger(0, 1);
    prepare_preload(1);
    // This has to follow prepare_preload, which fills the slot. Place 1 now has a valid preload,
    // but playing it yields no layer.
    services.next_layer = {};
    cell.action();
    EXPECT_TRUE(logged(kvn_playlistitem_trigger::layer_warning));
    // The clip already running in the column is taken away even though its successor could not
    // start, so the column ends up with nothing running.
    EXPECT_EQ(services.removed_layers, std::vector<const kvn_layer*>{&held});
    EXPECT_TRUE(grid().get_running_items(0).empty());

    // Nothing to play and nothing to say: no preload, or one without media.
    log.clear();
    kvn_playlistitem_trigger& empty = trigger(1, 2);
    empty.action();
    services.preloads[2] = kvn_wptr<kvn_clip>(&make_clip(0));
    // The clip still exists at its place but has lost its media, a different case from the missing
    // preload of the first call. Both return without a message.
    services.preloads[2]->set_media(nullptr, true);
    empty.action();
    EXPECT_TRUE(errors().empty());
    EXPECT_EQ(empty.get_remaining_ms(), 0);
}

TEST_F(PlaylistTriggerPlayTest, TextModeAsksForTheSharedTextMediaAndPlacesItsClip) {
    grid().resize(1, 2);
    kvn_playlistitem_trigger& cell = trigger(0, 0);
    cell.make_subtitle();
    cell.PreloadTitleTextString = "Hello;World";
    // No text clip is set yet, so the request with the full text is recorded but there is nothing
    // to place.
    cell.action();
    EXPECT_EQ(services.text_clips_asked, std::vector<std::string>{"Hello;World"});
    EXPECT_TRUE(services.placements.empty()) << "no text media: nothing is placed";
    EXPECT_TRUE(errors().empty());

    services.text_clip = kvn_wptr<kvn_clip>(&make_clip(1, kvn_media_kind::text));
    cfg->set_int("/media/text/", "text_track_pos", 1);
    // The clip can be placed now, but the test never prepares a layer, so this run gets past the
    // placement and ends with the layer warning.
    cell.action();
    EXPECT_EQ(services.placements, (std::vector<std::pair<std::int32_t, std::int32_t>>{{1, 7}}));
    EXPECT_TRUE(logged(kvn_playlistitem_trigger::layer_warning));
}

TEST_F(PlaylistTriggerPlayTest, PauseStopsTheClipAndResumeRestoresItsMode) {
    grid().resize(1, 2);
    kvn_playlistitem_trigger& cell = trigger(0, 0);
    kvn_layer& layer = prepare_preload(0);
    // "loop" differs from the default "oneshot", so a resume that put back the default instead of
    // the cell's own mode would be noticed.
    cell.ClipPlayMode = "loop";
    cell.action();
    EXPECT_EQ(layer.get_clip()->get_play_mode_name(), "loop");
    cell.set_paused(true);
    EXPECT_EQ(layer.get_clip()->get_play_mode_name(), "stop");
    cell.set_paused(false);
    EXPECT_EQ(layer.get_clip()->get_play_mode_name(), "loop");
}

TEST_F(PlaylistTriggerPlayTest, RehearsalKeyPointsAreRestoredAtTheStopAndThenForgotten) {
    grid().resize(1, 2);
    kvn_playlistitem_trigger& cell = trigger(0, 0);
    kvn_layer& layer = prepare_preload(0);  // 4000 ms
    kvn_clip& clip = *layer.get_clip();
    // The mode must be on before the action, because the key points are replaced while the clip is
    // being started: 1000 / 4000 gives 0.25 and 3000 / 4000 gives 0.75. The clip's own points, 0
    // and 1, are saved in the cell.
    playlist->rehearsal_mode = true;
    cell.RehearsalInTime = 1000;
    cell.RehearsalOutTime = 3000;
    cell.action();
    EXPECT_NEAR(clip.get_key_in(), 0.25, 1e-3);
    EXPECT_NEAR(clip.get_key_out(), 0.75, 1e-3);
    EXPECT_FLOAT_EQ(cell.get_saved_key_in(), 0.0f);
    EXPECT_FLOAT_EQ(cell.get_saved_key_out(), 1.0f);
    double in_mark = 0.0;
    double out_mark = 0.0;
    ASSERT_TRUE(cell.get_rehearsal_marks(in_mark, out_mark));
    EXPECT_NEAR(in_mark, 0.25, 1e-3);
    EXPECT_NEAR(out_mark, 0.75, 1e-3);

    cell.stop_running();
    EXPECT_NEAR(clip.get_key_in(), 0.0, 1e-3);
    EXPECT_NEAR(clip.get_key_out(), 1.0, 1e-3);
    // -33 marks that no key point is saved, which is how a later stop knows there is nothing to
    // write back.
    EXPECT_EQ(cell.get_saved_key_in(), -33.0f);
    EXPECT_EQ(cell.get_saved_key_out(), -33.0f);
    EXPECT_EQ(services.removed_layers, std::vector<const kvn_layer*>{&layer});

    // A later run outside rehearsal mode writes no stale key points.
    playlist->rehearsal_mode = false;
    cell.action();
    // The key point is changed by hand during the run. If the 0 saved in the rehearsal run were
    // still held, the stop would overwrite this 0.5.
    clip.set_key_in(0.5);
    cell.stop_running();
    EXPECT_NEAR(clip.get_key_in(), 0.5, 1e-3);
}

TEST_F(PlaylistTriggerPlayTest, TheLayerAnswersItsAddressInAnyCaseWithAnySecondToken) {
    grid().resize(1, 6);
    kvn_playlistitem_trigger& cell = trigger(0, 4);
    kvn_layer& layer = prepare_preload(4);
    wxStringTokenizer none("layer/active/opacity", "/");
    EXPECT_FALSE(cell.resolve_address(none)) << "no layer before the start";
    cell.action();
    // The address counts columns and rows from 1, so column 0 and cue 4 become column 1 and row 5.
    EXPECT_EQ(layer.get_address(), "/kvn/playlist/container/active/column/1/row/5/layer/active");
    for (const char* rest : {"layer/active/opacity", "LAYER/whatever/opacity", "Layer/7/opacity"}) {
        // Reading tokens uses up the tokenizer, so each address needs a fresh one. The first token
        // is matched without regard to case, and the second may be any word or number.
        wxStringTokenizer tokens(rest, "/");
        EXPECT_EQ(cell.resolve_address(tokens).target(), static_cast<kvn_widget*>(&layer.Opacity)) << rest;
    }
    wxStringTokenizer other("clip/active/opacity", "/");
    EXPECT_FALSE(cell.resolve_address(other));
}

TEST_F(PlaylistTriggerPlayTest, RemainingTimeComesFromTheRunningClipElseThePreloadAndItsDelay) {
    grid().resize(1, 2);
    kvn_playlistitem_trigger& cell = trigger(0, 0);
    EXPECT_EQ(cell.get_remaining_ms(), 0);
    kvn_layer& layer = prepare_preload(0, 50);  // about 2000 ms
    // The length is a float that may be slightly off 2000, so the expected values are computed
    // from it in the same way, adding the delay before cutting to an integer, rather than written
    // as 2300.
    const float length = services.preloads[0]->get_length_ms();
    ASSERT_NEAR(length, 2000.0f, 2.0f);
    cell.StartDelay = 300;
    EXPECT_EQ(cell.get_remaining_ms(), static_cast<std::int32_t>(length + 300.0f));
    // With a delay the clip would not start within the action, and the remaining time would still
    // come from the preload.
    cell.StartDelay = 0;
    cell.action();
    EXPECT_EQ(cell.get_remaining_ms(), static_cast<std::int32_t>(layer.get_clip()->get_remaining_ms()));
}

TEST_F(PlaylistTriggerPlayTest, SelectingACellClampsItsRehearsalRangeToThePreload) {
    grid().resize(1, 2);
    kvn_playlistitem_trigger& cell = trigger(0, 0);
    prepare_preload(0, 500);  // about 20000 ms
    const auto length = static_cast<std::int32_t>(services.preloads[0]->get_length_ms());
    ASSERT_NEAR(length, 20000, 2);
    const struct {
        std::int32_t in, out, want_in, want_out;
    } rows[] = {{-33, -33, 0, length}, {25000, 30000, length, length}, {-5, 100, 0, 100}, {900, 400, 900, 900}};
    for (const auto& row : rows) {
        cell.RehearsalInTime = row.in;
        cell.RehearsalOutTime = row.out;
        grid().select_item(grid().get_item(kvn_pack_position(0, 0)));
        EXPECT_EQ(cell.RehearsalInTime, row.want_in) << row.in << " " << row.out;
        EXPECT_EQ(cell.RehearsalOutTime, row.want_out) << row.in << " " << row.out;
    }
    EXPECT_GE(services.deselections, 4);
    // Taking over the range on selection is no edit of its own: only the state stored at creation
    // exists after four selections.
    EXPECT_EQ(cell.stored_undo_states(), 1u);

    // A preload of no length keeps the range and shows no marks.
    kvn_playlistitem_trigger& short_cell = trigger(0, 1);
    services.preloads[1] = kvn_wptr<kvn_clip>(&make_clip(0));
    // Rehearsal mode is switched on so that the missing marks are due to the clip's length and not
    // to the mode.
    playlist->rehearsal_mode = true;
    grid().select_item(grid().get_item(kvn_pack_position(0, 1)));
    EXPECT_EQ(short_cell.RehearsalInTime, -33);
    double in_mark = 0.0;
    double out_mark = 0.0;
    EXPECT_FALSE(short_cell.get_rehearsal_marks(in_mark, out_mark));
}

}  // namespace
}  // namespace kvn_playlist_test
