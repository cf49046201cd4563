// The playlist's transport on a fake frame counter: Play and Pause, hold,
// deferred Go requests, the steps at the ends of a grid, Skip to Next, going
// to a cue by name and rehearsal mode, with cells that record what they are
// asked to do.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "kvn_playlist_fixture.h"

namespace kvn_playlist_test {
namespace {

// What the cells of a grid were asked to do, by kind.
struct cell_journal {
    std::vector<std::uint32_t> entered;  // cues whose action ran, in order
    std::vector<std::uint32_t> columns;  // and their columns
    int resets = 0;                      // reset_runtime calls, every cell counted
    int prepares = 0;                    // prepare_play calls, every cell counted
    std::vector<bool> pauses;            // set_paused of cue 0's cell
};

// A cell that reports its calls to a journal shared by the whole grid. It keeps only a reference,
// so the entries of all cells land in one list in the order they were made.
class transport_cell final : public kvn_playlistitem {
public:
    transport_cell(kvn_playlistcontainer& grid, std::uint64_t at, cell_journal& journal)
        : kvn_playlistitem(grid, at), journal_(journal) {
        Type = 99;
    }
    void draw_settings() override {}
    wxString get_description() override { return {}; }
    void action() override {
        journal_.entered.push_back(kvn_position_cue(get_position()));
        journal_.columns.push_back(kvn_position_column(get_position()));
    }
    void prepare_play() override { ++journal_.prepares; }
    void set_paused(bool paused) override {
        // A pause reaches the cells one by one; recording cue 0 alone gives one entry per change,
        // whatever the number of cues.
        if (kvn_position_cue(get_position()) == 0) journal_.pauses.push_back(paused);
    }
    void reset_runtime(std::int32_t from_cue, std::set<wxString>& column_texts) override {
        ++journal_.resets;
        // The base reset still runs, so counting does not change how the cell behaves.
        kvn_playlistitem::reset_runtime(from_cue, column_texts);
    }
    std::int32_t get_remaining_ms() override { return remaining; }

    std::int32_t remaining = 0;

private:
    cell_journal& journal_;
};

class PlaylistTransportTest : public playlist_fixture {
protected:
    // One column of recording cells; the pointer on the first cue.
    void shape(std::uint32_t cues) {
        grid().resize(1, cues);
        for (std::uint32_t cue = 0; cue < cues; ++cue) {
            // Each cell is built for the position it is to take, because place_cell is given no
            // position of its own.
            grid().place_cell(std::make_shared<transport_cell>(grid(), kvn_pack_position(0, cue), journal));
        }
        grid().set_cue_pointer(0);
    }
    transport_cell& cell(std::uint32_t cue) const {
        return dynamic_cast<transport_cell&>(*grid().get_item(kvn_pack_position(0, cue)));
    }
    void next_frame() {
        // The counter moves before the update, so a request made earlier is seen one frame later,
        // the frame it is due for.
        ++services.frame;
        playlist->update();
    }

    // Cleared by assignment between cases, which keeps the object in place and the cells'
    // references valid.
    cell_journal journal;
};

using entered_cues = std::vector<std::uint32_t>;

TEST_F(PlaylistTransportTest, PauseThenPlayResumesWithoutPlayingAndTheNextPlayPlays) {
    shape(4);
    playlist->play();
    EXPECT_EQ(journal.entered, entered_cues{0});
    const int updates = services.state_updates;

    playlist->toggle_pause();
    EXPECT_TRUE(playlist->is_paused());
    // The button works the other way round from its name: toggled while the playlist runs, not
    // toggled while it is paused.
    EXPECT_FALSE(playlist->pause_button.is_toggled());
    EXPECT_EQ(services.clock_resets, 1) << "pausing restarts the timer clock";
    EXPECT_EQ(services.state_updates, updates + 1);

    playlist->play();
    EXPECT_FALSE(playlist->is_paused());
    EXPECT_TRUE(playlist->pause_button.is_toggled());
    EXPECT_EQ(journal.entered, entered_cues{0}) << "a resume plays no cue";
    // One pause and one resume reached the cells; the first play sent neither.
    EXPECT_EQ(journal.pauses, (std::vector<bool>{true, false}));
    EXPECT_EQ(services.clock_resets, 1);

    playlist->play();
    EXPECT_EQ(journal.entered, (entered_cues{0, 1}));
    // Both presses only change the pause, so the journal still ends at cue 1.
    playlist->toggle_play_pause();
    EXPECT_TRUE(playlist->is_paused());
    playlist->toggle_play_pause();
    EXPECT_FALSE(playlist->is_paused());
    EXPECT_EQ(journal.entered, (entered_cues{0, 1}));
}

TEST_F(PlaylistTransportTest, AHoldReleasesOnlyThePauseItMade) {
    struct hold_case {
        bool paused_before;
        bool paused_after;
    };
    // In the first case the hold makes the pause and its release ends it. In the second the pause
    // was there before, so the release must leave it.
    for (const hold_case& c : {hold_case{false, false}, hold_case{true, true}}) {
        shape(2);
        if (c.paused_before) playlist->toggle_pause();
        playlist->hold(true);
        EXPECT_TRUE(playlist->is_paused()) << c.paused_before;
        playlist->hold(true);  // a second hover changes nothing
        EXPECT_TRUE(playlist->is_paused()) << c.paused_before;
        playlist->hold(false);
        EXPECT_EQ(playlist->is_paused(), c.paused_after) << c.paused_before;
        // A second release must not undo a pause the hold no longer owns.
        playlist->hold(false);
        EXPECT_EQ(playlist->is_paused(), c.paused_after) << c.paused_before;
        // The playlist is reused, so a pause left over would falsify the next case's starting
        // state.
        if (playlist->is_paused()) playlist->toggle_pause();
    }
    EXPECT_TRUE(journal.entered.empty()) << "holding never plays a cue";
}

TEST_F(PlaylistTransportTest, RequestedGoesPlayOnTheFrameTheyAreDueFor) {
    struct request_case {
        const char* name;
        std::function<void()> run;
        entered_cues entered;
        bool still_pending;
    };
    const std::vector<request_case> cases{
        {"two requests in one frame play one cue",
         [this] {
             playlist->request_play();
             // Both requests are due for the same frame and merge into one. The second frame after
             // them shows that nothing is left to play.
             playlist->request_play();
             next_frame();
             next_frame();
         },
         {0},
         false},
        {"a request earlier in the frame plays in that frame",
         [this] {
             // A request is due for the frame after the current one, but an update still to come
             // in the current frame already takes it.
             EXPECT_EQ(playlist->request_play(), services.frame + 1);
             playlist->update();
         },
         {0},
         false},
        {"a request after the update plays at the next frame",
         [this] {
             playlist->update();
             playlist->request_play();
             next_frame();
         },
         {0},
         false},
        {"a request whose frame passed without an update waits",
         [this] {
             playlist->request_play();
             // The request was due for the next frame, and the counter goes one beyond it. The
             // update then plays nothing and leaves the request pending.
             services.frame += 2;
             playlist->update();
         },
         {},
         true},
        {"a request while paused resumes",
         [this] {
             playlist->toggle_pause();
             // While paused, the request is used up by resuming, so no cue is entered and nothing
             // stays pending.
             playlist->request_play();
             next_frame();
             EXPECT_FALSE(playlist->is_paused());
         },
         {},
         false},
    };
    for (const request_case& c : cases) {
        shape(3);
        // Cleared after shaping, so that only calls made by the case itself are counted.
        journal = {};
        c.run();
        EXPECT_EQ(journal.entered, c.entered) << c.name;
        EXPECT_EQ(playlist->is_play_requested(), c.still_pending) << c.name;
        // The case whose frame passed leaves its request pending, which would otherwise carry over
        // into the next case.
        playlist->clear_play_request();
    }
}

TEST_F(PlaylistTransportTest, StepsAtTheEndsOfTheGridMoveNothingButRefreshTheLabels) {
    shape(2);
    playlist->last_cue_label.set_text("stale");

    // Go to Previous at the first cue: no move, no reset, labels and
    // preparation all the same.
    playlist->play_button.set_toggled(true);
    playlist->go_to_previous();
    EXPECT_EQ(grid().get_cue_pointer(), 0);
    EXPECT_EQ(journal.resets, 0);
    // Both cells are prepared once although the pointer did not move. The last cue label is
    // emptied because no cue lies before the first.
    EXPECT_EQ(journal.prepares, 2);
    EXPECT_FALSE(playlist->play_button.is_toggled());
    EXPECT_EQ(playlist->last_cue_label.get_text(), "");

    // Go to Next at the end leaves the pointer past the last cue.
    grid().set_cue_pointer(2);
    playlist->last_cue_label.set_text("stale");
    // With two cues, pointer 2 is already past the end, so there is nowhere to step.
    playlist->go_to_next();
    EXPECT_EQ(grid().get_cue_pointer(), 2);
    EXPECT_TRUE(playlist->pause_button.is_toggled());
    EXPECT_NE(playlist->last_cue_label.get_text(), "stale");

    // Go to Previous from there moves back and resets from the new pointer.
    playlist->go_to_previous();
    EXPECT_EQ(grid().get_cue_pointer(), 1);
    // Both cells are asked to reset, also the one before the new pointer. The count starts from 0,
    // so the step at the end caused no reset either.
    EXPECT_EQ(journal.resets, 2);
    EXPECT_TRUE(journal.entered.empty());
}

TEST_F(PlaylistTransportTest, SkipToNextPlaysTheCueAfterThePointerAndGoToStartRewinds) {
    shape(4);
    playlist->toggle_pause();
    playlist->skip_to_next();
    EXPECT_FALSE(playlist->is_paused()) << "skipping clears the pause";
    // From pointer 0 the skip plays cue 1, leaving cue 0 unplayed, and the pointer moves on to 2.
    // The four resets are one pass over the four cells.
    EXPECT_EQ(journal.entered, entered_cues{1});
    EXPECT_EQ(grid().get_cue_pointer(), 2);
    EXPECT_EQ(journal.resets, 4);

    // The toolbar's Go to Next resets and prepares from the cue after the
    // pointer, then steps without playing.
    playlist->transport_pressed(kvn_playlist::transport::go_to_next);
    // The pointer goes from 2 to 3 while the journal still holds cue 1 alone.
    EXPECT_EQ(grid().get_cue_pointer(), 3);
    EXPECT_EQ(journal.entered, entered_cues{1});

    playlist->add_grid();
    // With the second grid active, Go to Start has to switch back to the first as well as rewind.
    playlist->set_active_grid(1);
    const int resets = services.clock_resets;
    playlist->go_to_start();
    EXPECT_EQ(playlist->get_active_grid(), 0);
    EXPECT_EQ(grid().get_cue_pointer(), 0);
    EXPECT_EQ(services.clock_resets, resets + 1);
}

TEST_F(PlaylistTransportTest, GoToCueByNameIgnoresCaseAndAnUnknownNameKeepsThePointer) {
    shape(4);
    grid().get_cue_comment_widget(2)->set_text("Finale");
    // Gives the jump a selection to clear.
    grid().select_position(kvn_pack_position(0, 0));
    playlist->go_to_cue_by_name("fINALE");
    EXPECT_EQ(grid().get_cue_pointer(), 3) << "the named cue is the cue played last";
    EXPECT_TRUE(grid().selected_cells().empty());
    playlist->play();
    // The pointer names the cue to play next. Finale is cue 2, so the jump sets 3, and this play
    // enters cue 3 and moves the pointer to 4, where the unknown name leaves it.
    EXPECT_EQ(journal.entered, entered_cues{3});

    playlist->go_to_cue_by_name("Encore");
    EXPECT_EQ(grid().get_cue_pointer(), 4);
}

TEST_F(PlaylistTransportTest, RehearsalModeDecidesWhichCellsAct) {
    grid().resize(2, 1);
    for (std::uint32_t column = 0; column < 2; ++column) {
        grid().place_cell(std::make_shared<transport_cell>(grid(), kvn_pack_position(column, 0), journal));
    }
    // The two flags are opposites across two columns of one cue: column 0 acts only in rehearsal
    // and column 1 only outside it, so each mode must enter exactly one column.
    grid().get_item(kvn_pack_position(0, 0))->ActionOnlyInRehearsal = true;
    grid().get_item(kvn_pack_position(1, 0))->ActionSkipInRehearsal = true;
    struct mode_case {
        bool rehearsal;
        std::uint32_t acting_column;
    };
    for (const mode_case& c : {mode_case{true, 0}, mode_case{false, 1}}) {
        journal = {};
        playlist->rehearsal_mode = c.rehearsal;
        EXPECT_EQ(playlist->is_rehearsal_mode(), c.rehearsal);
        // The first mode's play moved the pointer past the only cue, so the second needs it back
        // at the start.
        playlist->go_to_start();
        grid().set_cue_pointer(0);
        playlist->play();
        EXPECT_EQ(journal.columns, std::vector<std::uint32_t>{c.acting_column}) << c.rehearsal;
    }
}

}  // namespace
}  // namespace kvn_playlist_test
