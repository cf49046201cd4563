// Auto Step, Date Condition and Go to Start cells in real grids on a fake
// engine clock stepped at 30 frames per second: column 0 holds the cell
// under test, column 1 recording cells that note every cue played. Also
// their files, their undo states and the date dialog.
#include <clocale>
#include <cmath>
#include <cstdint>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include <wx/datectrl.h>
#include <wx/spinctrl.h>
#include <wx/textctrl.h>

#include "dialogs/kvn_dialog_insertplaylist.h"
#include "dialogs/kvn_getdateortimefromuser.h"
#include "foundation/desktop/kvn_messagebox_dialog.h"
#include "foundation/system/kvn_shell_state.h"
#include "kvn_playlist_fixture.h"
#include "playlist/cells/kvn_playlistitem_advance.h"
#include "playlist/cells/kvn_playlistitem_cond_date.h"
#include "playlist/cells/kvn_playlistitem_goto_start.h"
#include "playlist/cells/kvn_playlistitem_io.h"
#include "playlist/cells/kvn_playlistitem_jump_calls.h"
#include "playlist/kvn_playlist_file.h"

namespace kvn_playlist_test {
namespace {

// Plays cues in real grids and checks which cues follow. A test lays out the grid with shape, puts
// the cell under test into column 0 with make or auto_step, starts it with play_cue and lets time
// pass with frame or run_ms. The recording cells of column 1 write into the journal, from which
// played() reads the order of cues. Engine time moves with each frame, while the date tests set
// services.timer_now themselves, as frames do not advance it. Further tests check the XML, the
// undo states and the dialogs without playing.
constexpr double jump_frame_ms = 1000.0 / 30.0;
// The cues played, in order.
using played_cues = std::vector<int>;

class PlaylistJumpTest : public playlist_fixture {
protected:
    void SetUp() override {
        playlist_fixture::SetUp();
        set_time(100000.0);
    }

    // The same time is kept in three places that must agree. services.now takes whole milliseconds
    // rounded down, while engine_ms keeps the fraction: thirty frames add up to 1000 ms, where
    // thirty frames of 33 ms would give only 990.
    void set_time(double ms) {
        engine_ms = ms;
        services.now = static_cast<std::int64_t>(std::floor(ms));
        kvn_shell::set_engine_time(ms);
    }
    // One rendered frame: the playlist's update, then the cells'.
    void frame() {
        ++services.frame;
        set_time(engine_ms + jump_frame_ms);
        // The playlist goes first, so the cells of a cue that it plays in this update get their
        // own update within the same frame.
        playlist->update();
        for (std::size_t g = 0; g < playlist->grid_count(); ++g) {
            kvn_playlistcontainer& each = playlist->grid(g);
            for (std::uint32_t cue = 0; cue < each.cue_count(); ++cue) {
                // Only column 0 is updated, where the cells under test sit. Grids that are not
                // active are included, so a cell in one has to hold back by itself.
                if (auto cell = each.get_item(kvn_pack_position(0, cue))) cell->update();
            }
        }
    }
    // Frames until at least ms have passed.
    void run_ms(double ms) {
        // Time passes in whole frames, so a call can overshoot by almost one frame: 250 ms take 8
        // frames, about 267 ms. The small tolerance in the loop keeps a rounding error in the sum
        // from adding a frame when the end is met exactly.
        const double until = engine_ms + ms;
        while (engine_ms < until - 1e-6) frame();
    }
    // cues x 2: recording cells in column 1, none cells in column 0.
    void shape(std::uint32_t cues) {
        grid().set_grid_size(kvn_pack_position(2, cues));
        // Clearing destroys the cells from an earlier layout, so a reference returned by make must
        // not be used after the next shape.
        grid().clear();
        for (std::uint32_t cue = 0; cue < cues; ++cue) {
            grid().place_cell(std::make_shared<recording_cell>(grid(), kvn_pack_position(1, cue), journal));
        }
        grid().set_cue_pointer(0);
    }
    // Creates the cell through the grid by its type code and fetches it back. The cast to a
    // reference throws if the code produced another type, so a wrong code fails at once. The
    // reference holds until another cell is put at the same position. Without a container the cell
    // goes into the fixture's grid.
    template <typename T>
    T& make(std::uint32_t cue, kvn_playlistcontainer* in = nullptr) {
        kvn_playlistcontainer& target = in ? *in : grid();
        target.set_new_item(kvn_pack_position(0, cue), T::type_code);
        return dynamic_cast<T&>(*target.get_item(kvn_pack_position(0, cue)));
    }
    kvn_playlistitem_advance& auto_step(std::uint32_t cue, std::int32_t delay, const char* direction = "Go forward",
                                        std::int32_t amount = 1) {
        auto& cell = make<kvn_playlistitem_advance>(cue);
        // The delay in milliseconds is kept in FadeTargetTime; the amount and the direction
        // together give the target cue.
        cell.FadeTargetTime = delay;
        cell.CondBackforthToken = direction;
        cell.CondJumpAmount = amount;
        return cell;
    }
    void play_cue(std::int32_t cue) {
        // play() enters the cue at the pointer and moves the pointer on by one, so after a played
        // cue 4 the pointer is 5. That is why the expected pointers lie one above the last cue
        // played.
        grid().set_cue_pointer(cue);
        playlist->play();
    }
    // The cues played, in order (from the recording cells).
    played_cues played() const {
        std::vector<int> cues;
        for (const std::string& entry : journal) {
            // The prefix is 8 characters long and names column 1, so "enter 1/5" yields 5. Other
            // journal entries are passed over.
            if (entry.rfind("enter 1/", 0) == 0) cues.push_back(std::stoi(entry.substr(8)));
        }
        return cues;
    }
    std::vector<std::string> lines(wxLogLevel level) const { return log.texts(level); }
    bool has_line(wxLogLevel level, const std::string& part) const {
        for (const std::string& text : lines(level)) {
            if (text.find(part) != std::string::npos) return true;
        }
        return false;
    }

    double engine_ms = 0.0;
    // Entries pile up over the whole test, so a test that plays a second scene either clears the
    // journal or expects the earlier cues in front.
    std::vector<std::string> journal;
};

// The cell element readers, which read outside input.
using PlaylistCellXmlJumpTest = PlaylistJumpTest;

// ---- Auto Step ---------------------------------------------------------------

struct jump_step_row {
    const char* name;
    std::uint32_t grid_cues;
    std::uint32_t cell_cue;
    const char* direction;
    std::int32_t amount;
    std::int32_t delay;
    // The whole time from playing the cue to the check, with the delay included.
    double wait_ms;
    played_cues expected;
    // A value equal to grid_cues means that the pointer stands behind the last cue.
    std::int32_t pointer_after;
};

TEST_F(PlaylistJumpTest, AutoStepJumpsAfterItsDelayInEveryDirection) {
    // The target counts from the cell's own cue: 4 + 1 = 5 forward and 3 - 2 = 1 back. From cue 0
    // a step back gives -1 and plays cue 0. Amount 0 targets the cell itself, which starts the
    // delay again each time: 300 ms fit three times into 1000 ms, so cue 2 appears four times.
    const std::vector<jump_step_row> rows{
        {"forward by 1 from cue 4", 8, 4, "Go forward", 1, 2000, 2100, {4, 5}, 6},
        {"back from cue 0 plays cue 0 again", 4, 0, "Go back", 1, 500, 600, {0, 0}, 1},
        {"back by 2 from cue 3", 5, 3, "Go back", 2, 500, 600, {3, 1}, 2},
        {"forward from the last cue plays nothing", 4, 3, "Go forward", 1, 500, 2000, {3}, 4},
        {"amount 0 plays its own cue after every delay", 4, 2, "Go forward", 0, 300, 1000, {2, 2, 2, 2}, 3},
        {"an unknown direction goes back", 4, 2, "sideways", 1, 300, 400, {2, 1}, 2},
    };
    for (const jump_step_row& row : rows) {
        SCOPED_TRACE(row.name);
        journal.clear();
        log.clear();
        shape(row.grid_cues);
        auto_step(row.cell_cue, row.delay, row.direction, row.amount);
        play_cue(static_cast<std::int32_t>(row.cell_cue));
        // The first check comes about 100 ms before the delay ends, more than the one frame run_ms
        // can overshoot. The second run covers the rest of wait_ms.
        run_ms(row.delay - 100.0);
        EXPECT_EQ(played(), played_cues{static_cast<int>(row.cell_cue)}) << "nothing before the delay";
        run_ms(row.wait_ms - (row.delay - 100.0));
        EXPECT_EQ(played(), row.expected);
        EXPECT_EQ(grid().get_cue_pointer(), row.pointer_after);
        // Only the row going forward from the last cue ends here: its target 3 + 1 = 4 does not
        // exist in a grid of four cues, which is the 4 in the message.
        if (row.pointer_after == static_cast<std::int32_t>(row.grid_cues)) {
            EXPECT_TRUE(has_line(wxLOG_Debug, "warn, jump outside playlist range 4"));
        }
        // The row with amount 0 ends with its next jump already waiting; the reset is there so
        // that the following row starts without it.
        playlist->reset_all_from(0);
    }
}

TEST_F(PlaylistJumpTest, PlayingTheNextCueByHandDropsTheWaitingJump) {
    shape(8);
    auto_step(4, 2000);
    play_cue(4);
    run_ms(1000);
    // Half of the delay has passed when cue 5 is played by hand. The jump's target would be 4 + 1
    // = 5 as well, so a jump that survived would show as a second 5 in the following 3000 ms.
    playlist->play();
    run_ms(3000);
    EXPECT_EQ(played(), (played_cues{4, 5}));
    EXPECT_EQ(grid().get_cue_pointer(), 6);
}

TEST_F(PlaylistJumpTest, GoToPlaysTheFirstCueWhoseCommentBeginsWithTheName) {
    shape(9);
    grid().get_cue_comment_widget(3)->set_text("Intro part 2");
    grid().get_cue_comment_widget(7)->set_text("Intro");
    kvn_playlistitem_advance& cell = auto_step(5, 100, "Go to");
    cell.CondJumpName = "Intro";
    // Both comments begin with "Intro". The lowest cue wins, even though cue 7 matches the name in
    // full.
    EXPECT_EQ(cell.get_target_cue(), 3);
    play_cue(5);
    run_ms(300);
    EXPECT_EQ(played(), (played_cues{5, 3}));

    journal.clear();
    cell.CondJumpName = "Finale";
    // The search reports that nothing was found, but the jump is carried out nevertheless and ends
    // at cue 0.
    EXPECT_EQ(cell.get_target_cue(), kvn_playlistcontainer::no_cue);
    play_cue(5);
    run_ms(300);
    EXPECT_EQ(played(), (played_cues{5, 0})) << "a name that begins no comment plays cue 0";
}

TEST_F(PlaylistJumpTest, ATargetIsClampedIntoThirtyTwoBitsBeforeTheGrid) {
    shape(4);
    kvn_playlistitem_advance& cell = auto_step(2, 0, "Go forward", 2147483647);
    // 2 + 2147483647 lies beyond 32 bits and is held at the highest value instead of wrapping
    // round to a negative cue.
    EXPECT_EQ(cell.get_target_cue(), 2147483647);
    cell.CondBackforthToken = "Go back";
    // 2 - 2147483647 still fits, so it comes through unchanged.
    EXPECT_EQ(cell.get_target_cue(), -2147483647 + 2);
    // The lowest 32-bit number cannot be negated within 32 bits. Going back by it means 2 +
    // 2147483648, which has to be worked out in a wider type before it is limited.
    cell.CondJumpAmount = -2147483647 - 1;
    EXPECT_EQ(cell.get_target_cue(), 2147483647) << "going back by the lowest amount";
}

TEST_F(PlaylistJumpTest, NoDelayJumpsWithinTheNextFrame) {
    shape(4);
    auto_step(1, 0);
    play_cue(1);
    frame();
    frame();
    EXPECT_EQ(played(), (played_cues{1, 2}));
}

TEST_F(PlaylistJumpTest, WarpSpeedTwoHalvesTheDelayFillsTheBarAndCountsTheWholeDelay) {
    shape(4);
    services.warp = 2.0;
    kvn_playlistitem_advance& cell = auto_step(1, 2000);
    play_cue(1);
    EXPECT_EQ(cell.get_remaining_ms(), 2000);
    // At warp 2 the delay of 2000 ms lasts 1000 ms, so the bar stands at 500 / 1000. The remaining
    // time is counted against the whole delay: 2000 - 500 = 1500, give or take a frame.
    run_ms(500);
    EXPECT_NEAR(cell.get_progress(), 0.5, 0.05);
    EXPECT_NEAR(cell.get_remaining_ms(), 1500, 40) << "the remaining time is not warped";
    // 900 ms have passed now, just short of the warped delay; the 150 ms below carry the clock
    // beyond 1000.
    run_ms(400);
    EXPECT_EQ(played(), played_cues{1});
    EXPECT_GT(cell.get_progress(), 0.85);
    run_ms(150);
    EXPECT_EQ(played(), (played_cues{1, 2})) << "after half the delay";
}

TEST_F(PlaylistJumpTest, APauseHoldsTheJumpAndTheResumeWaitsTheWholeDelayAgain) {
    shape(4);
    kvn_playlistitem_advance& cell = auto_step(1, 1000);
    play_cue(1);
    // 300 ms of the delay are left when the pause begins. They are not used after the resume: 900
    // ms bring no jump, and it comes within the next 200, when the full 1000 have passed again.
    run_ms(700);
    playlist->toggle_pause();
    EXPECT_TRUE(cell.resume_pending);
    run_ms(2000);
    EXPECT_EQ(played(), played_cues{1});
    // The bar is measured from the start of the cell, which the pause does not move: about 2700 of
    // 1000 ms have passed.
    EXPECT_GT(cell.get_progress(), 1.0) << "the bar goes on growing during the pause";
    playlist->toggle_pause();
    run_ms(900);
    EXPECT_EQ(played(), played_cues{1});
    run_ms(200);
    EXPECT_EQ(played(), (played_cues{1, 2}));
}

TEST_F(PlaylistJumpTest, ClearAllStopsEveryCellOfTheGridBeforeTheJump) {
    shape(4);
    kvn_playlistitem_advance& waiting = auto_step(3, 5000);
    // Calling action() directly starts this cell's delay without playing its cue, so the journal
    // and the cue pointer stay as they are.
    waiting.action();
    kvn_playlistitem_advance& cell = auto_step(1, 200);
    cell.CondJumpSideAction = "Clear All";
    play_cue(1);
    cell.jump(4000);  // a second pending jump of the same cell
    // The jump due at 200 ms first clears the waiting cells and then still plays cue 2, so
    // clearing must not drop the jump that is being carried out.
    run_ms(300);
    EXPECT_EQ(played(), (played_cues{1, 2}));
    EXPECT_FALSE(waiting.has_conditions());
    EXPECT_EQ(waiting.start_time_ms, 0);
    EXPECT_FALSE(cell.has_conditions()) << "its own other jump went too";
    // This passes the due times of both dropped jumps, 4000 and 5000 ms. One that was still
    // waiting would add a cue to the journal.
    run_ms(5000);
    EXPECT_EQ(played(), (played_cues{1, 2}));
}

TEST_F(PlaylistJumpTest, AJumpOfAGridThatIsNotActiveWaitsUntilItIsActiveAgain) {
    shape(4);
    playlist->add_grid();
    auto_step(1, 300);
    play_cue(1);
    // Changing the active grid is followed by mark_cells_active() on the grid that takes over,
    // here and on the way back.
    playlist->set_active_grid(1);
    playlist->grid(1).mark_cells_active();
    // The delay of 300 ms is long over. The jump is held back rather than dropped, which the two
    // frames after the return show, and the pointer of the grid left behind stays at 2.
    run_ms(1000);
    EXPECT_EQ(played(), played_cues{1});
    EXPECT_EQ(grid().get_cue_pointer(), 2);
    playlist->set_active_grid(0);
    grid().mark_cells_active();
    frame();
    frame();
    EXPECT_EQ(played(), (played_cues{1, 2}));
}

TEST_F(PlaylistJumpTest, DirectionListsKeepTheirEntriesOverCreatingAndDeletingCells) {
    // The lists are shared by the cells of a class. The second round creates cells after all of
    // the first were destroyed, so lists filled again by each new cell would show up as doubled
    // counts.
    for (int round = 0; round < 2; ++round) {
        shape(3);
        make<kvn_playlistitem_advance>(0);
        make<kvn_playlistitem_cond_date>(1);
        EXPECT_EQ(kvn_playlistitem_advance_base::backforth_tokens().size(), 3u);
        EXPECT_EQ(kvn_playlistitem_advance_base::side_action_tokens().size(), 2u);
        EXPECT_EQ(kvn_playlistitem_cond_base::switch_tokens().size(), 2u);
        EXPECT_EQ(kvn_playlistitem_cond_base::eval_time_points().size(), 3u);
        grid().clear();
        // Clearing the grid must leave no cell alive, or the count of living cells would never
        // return to 0.
        EXPECT_EQ(kvn_playlistitem_advance_base::live_count(), 0);
    }
}

TEST_F(PlaylistCellXmlJumpTest, AmountPoolsAreDrawnByWeightAfterLoadingAndAfterEveryJump) {
    shape(3);
    kvn_playlistitem_advance& cell = auto_step(0, 100);
    // "3x1,2" stands for three chances of 1 and one chance of 2, so 1 should be drawn in 3 of 4
    // loads.
    const auto element = parse(R"(<PlaylistItemAdvance CondJumpAmountString="3x1,2" Type="3"/>)");
    int ones = 0;
    int twos = 0;
    for (int draw = 0; draw < 800; ++draw) {
        cell.load_xml(element.get(), 0);
        ones += cell.CondJumpAmount == 1;
        twos += cell.CondJumpAmount == 2;
    }
    EXPECT_EQ(ones + twos, 800);
    // With 800 draws the share of ones spreads by about 0.015 around 0.75, so a tolerance of 0.07
    // lets chance fail the test very rarely.
    EXPECT_NEAR(ones / 800.0, 0.75, 0.07);

    // The pool has precedence over the plain amount: CondJumpAmount is 4 in the element, yet 1 is
    // drawn. The weight is used as a number and not written out as a list of a billion entries.
    const auto huge = parse(
        R"(<PlaylistItemAdvance CondJumpAmount="4" CondJumpAmountString="1000000000x1" FadeTargetTime="7" Type="3"/>)");
    cell.load_xml(huge.get(), 0);
    EXPECT_EQ(cell.CondJumpAmount, 1) << "a billion candidates cost no memory";
    EXPECT_EQ(cell.FadeTargetTime, 7);

    // The first item is dropped for its count, which leaves 2 as the only candidate.
    const auto uncountable = parse(R"(<PlaylistItemAdvance CondJumpAmountString="99999999999x1,2" Type="3"/>)");
    cell.load_xml(uncountable.get(), 0);
    EXPECT_EQ(cell.CondJumpAmount, 2) << "a count beyond 32 bits is no item";

    // A jump draws the next amount.
    cell.CondJumpAmountString = "1-1";
    cell.CondJumpAmount = 0;
    play_cue(0);
    run_ms(200);
    // The number of cues depends on how many delays of 100 ms fit into the frames run, so at least
    // two are required before the second is read.
    ASSERT_GE(played().size(), 2u);
    EXPECT_EQ(played()[1], 0) << "the amount drawn before";
    EXPECT_EQ(cell.CondJumpAmount, 1);
    EXPECT_TRUE(errors().empty());
}

// ---- Date Condition ------------------------------------------------------------

TEST_F(PlaylistJumpTest, AfterAndBeforeHoldStrictlyAroundTheDate) {
    shape(3);
    auto& cell = make<kvn_playlistitem_cond_date>(0);
    // The date is kept in milliseconds, the same unit as timer_now, so the steps of 1 and 2 below
    // cross it from one side to the other.
    cell.CondDateToken = services.timer_now;
    for (const char* token : {"After", "Before"}) {
        cell.CondSwitchToken = token;
        EXPECT_FALSE(cell.evaluate()) << token << " at the very millisecond";
    }
    cell.CondSwitchToken = "After";
    services.timer_now += 1;
    EXPECT_TRUE(cell.evaluate());
    cell.CondSwitchToken = "Before";
    EXPECT_FALSE(cell.evaluate());
    services.timer_now -= 2;
    EXPECT_TRUE(cell.evaluate());
    // no_date is a marker and not a point in time. Compared like a date it would make one of the
    // two directions true, so both are tested.
    cell.CondDateToken = t_playlistitem_cond_date_data::no_date;
    EXPECT_FALSE(cell.evaluate()) << "no date tests false";
    cell.CondSwitchToken = "After";
    EXPECT_FALSE(cell.evaluate());
}

TEST_F(PlaylistJumpTest, OnCueEnterJumpsToTheNamedCueWhenTheDateHasPassed) {
    shape(6);
    grid().get_cue_comment_widget(4)->set_text("Finale");
    auto& cell = make<kvn_playlistitem_cond_date>(1);
    cell.CondSwitchToken = "After";
    cell.CondBackforthToken = "Go to";
    cell.CondJumpName = "Finale";
    cell.CondDateToken = services.timer_now - 60000;
    // The target can be asked for without playing the cell. The comment on cue 4 begins with the
    // name, so it is 4.
    EXPECT_EQ(dynamic_cast<kvn_playlistitem_jump_calls&>(cell).get_jump_target(), 4)
        << "what a Clip Trigger's cue exit asks";
    play_cue(1);
    frame();
    frame();
    EXPECT_EQ(played(), (played_cues{1, 4}));

    journal.clear();
    // The date is now a minute ahead and frames do not move timer_now, so the test on entering
    // fails and the pointer simply stands behind cue 1.
    cell.CondDateToken = services.timer_now + 60000;
    play_cue(1);
    run_ms(500);
    EXPECT_EQ(played(), played_cues{1});
    EXPECT_EQ(grid().get_cue_pointer(), 2);
}

TEST_F(PlaylistJumpTest, WhenInCueTestsOnlyWhileItsCueIsCurrentInTheActiveGrid) {
    shape(4);
    auto& cell = make<kvn_playlistitem_cond_date>(1);
    cell.CondSwitchToken = "After";
    cell.CondEvalTimePoint = "When in Cue";
    cell.CondDateToken = services.timer_now + 60000;
    play_cue(1);
    EXPECT_TRUE(cell.needs_frame_update()) << "it pulses while watched";
    run_ms(1000);
    EXPECT_EQ(played(), played_cues{1});

    playlist->add_grid();
    playlist->set_active_grid(1);
    playlist->grid(1).mark_cells_active();
    // The date passes, 61000 against 60000 ms, while the other grid is active. A cell that tested
    // in the background would jump during the next 500 ms.
    services.timer_now += 61000;
    run_ms(500);
    EXPECT_EQ(played(), played_cues{1}) << "not tested while its grid is not active";
    playlist->set_active_grid(0);
    grid().mark_cells_active();
    // Three frames leave room for the test, which succeeds once the grid is active again, and for
    // the jump that follows from it.
    frame();
    frame();
    frame();
    EXPECT_EQ(played(), (played_cues{1, 2}));
    EXPECT_FALSE(cell.needs_frame_update());
    // The date still lies in the past, so a cell that went on testing after its cue was left would
    // play cue 2 again.
    run_ms(500);
    EXPECT_EQ(played(), (played_cues{1, 2})) << "no longer its cue";
}

TEST_F(PlaylistJumpTest, OnCueExitTestsTheCueJustLeftOnce) {
    shape(6);
    auto& cell = make<kvn_playlistitem_cond_date>(1);
    cell.CondSwitchToken = "After";
    cell.CondEvalTimePoint = "On Cue Exit";
    cell.CondBackforthToken = "Go to";
    // Names of this kind count cues from 1: shape() sets no comments, and "5" leads to the cue
    // with index 4.
    cell.CondJumpName = "5";
    cell.CondDateToken = services.timer_now - 1000;
    play_cue(1);
    run_ms(200);
    EXPECT_EQ(played(), played_cues{1}) << "entering tests nothing";
    // Playing cue 2 is what leaves cue 1. The journal therefore shows 2 first and the jump to 4
    // after it.
    playlist->play();
    frame();
    frame();
    EXPECT_EQ(played(), (played_cues{1, 2, 4})) << "leaving cue 2 jumps to the cue named 5";
    // Cue 5 is entered and cue 4 left, neither of which belongs to the cell. Its condition still
    // holds, so a second test would add another 4.
    playlist->play();
    run_ms(300);
    EXPECT_EQ(played(), (played_cues{1, 2, 4, 5})) << "later cues leave it without a test";
}

TEST_F(PlaylistCellXmlJumpTest, UnknownTokensInAFileAreRepairedAndReported) {
    shape(4);
    auto& cell = make<kvn_playlistitem_cond_date>(2);
    const auto element =
        parse(R"(<PlaylistItemAdvance CondDateToken="100" CondSwitchToken="Nach" CondEvalTimePoint="Beim Eintritt" )"
              R"(CondBackforthToken="Vorwaerts" Type="8"/>)");
    // Two unknown tokens are replaced by their defaults, "Before" and "Go forward", and reported.
    // The unknown time point is kept as it stands.
    cell.load_xml(element.get(), 0);
    EXPECT_EQ(cell.CondSwitchToken, "Before");
    EXPECT_EQ(cell.CondBackforthToken, "Go forward");
    EXPECT_EQ(cell.CondEvalTimePoint, "Beim Eintritt") << "kept; the cell never tests";
    // Row and column in the message count from 1, so cue 2 in column 0 is reported as 3/1.
    EXPECT_TRUE(
        logged("PL009: Playlist load error. Playlist was stored with translation active and loaded with "
               "translation inactive. Set CondSwitchToken to default: Before (Row/Col:) 3/1"));
    EXPECT_TRUE(has_line(wxLOG_Message, "Set CondBackforthToken to default: Go forward (Row/Col:) 3/1"));
    EXPECT_FALSE(logged("PL008")) << "PL008 is only logged";
    // The file holds seconds and the cell milliseconds: 100 becomes 100000.
    EXPECT_EQ(cell.CondDateToken, 100000);
}

TEST_F(PlaylistCellXmlJumpTest, DatesOutsideTheFileRangeAreWrittenAsMinusOneAndReadBackAsNoDate) {
    struct row {
        std::int64_t date_ms;
        std::int64_t stored;
    };
    // Milliseconds are cut down to whole seconds, so 2147483646999 is still stored as 2147483646.
    // The highest 32-bit second is already outside the range, and times before 1970 become -1.
    // Second 0 remains a real date.
    for (const row& each : std::vector<row>{{0, 0},
                                            {-1, -1},
                                            {-86400000, -1},
                                            {2147483646000, 2147483646},
                                            {2147483646999, 2147483646},
                                            {2147483647000, -1},
                                            {t_playlistitem_cond_date_data::no_date, -1}}) {
        EXPECT_EQ(kvn_playlistitem_cond_date::stored_seconds(each.date_ms), each.stored) << each.date_ms;
    }
    // The 5 is a marker that shows whether the reader has written to the variable.
    std::int64_t date = 5;
    EXPECT_TRUE(kvn_playlistitem_cond_date::read_stored_seconds("-1", date));
    EXPECT_EQ(date, t_playlistitem_cond_date_data::no_date);
    // Reading accepts more than writing produces: 4102444800 is above the highest stored second,
    // yet it is read and multiplied by 1000.
    EXPECT_TRUE(kvn_playlistitem_cond_date::read_stored_seconds("4102444800", date)) << "2100, read in 64 bits";
    EXPECT_EQ(date, 4102444800000);
    // This number fits into 64 bits as seconds, but not after the multiplication by 1000. It
    // counts as read and gives no date.
    EXPECT_TRUE(kvn_playlistitem_cond_date::read_stored_seconds("9223372036854775807", date));
    EXPECT_EQ(date, t_playlistitem_cond_date_data::no_date) << "too far for milliseconds";
    // The marker is set again because a text that cannot be read must return false and leave the
    // caller's value as it was.
    date = 5;
    for (const char* bad : {"", "12x", "1.5", "99999999999999999999", "abc"}) {
        EXPECT_FALSE(kvn_playlistitem_cond_date::read_stored_seconds(bad, date)) << bad;
    }
    EXPECT_EQ(date, 5);
}

TEST_F(PlaylistJumpTest, TheLabelShowsTheDateInTheLocalesShortForm) {
    // The pointer returned by setlocale may be overwritten by the next call, so the name is copied
    // before the locale is changed.
    const std::string before = std::setlocale(LC_TIME, nullptr);
    std::setlocale(LC_TIME, "C");
    shape(2);
    auto& cell = make<kvn_playlistitem_cond_date>(0);
    std::tm local{};
    // std::tm counts years from 1900 and months from 0, so this is 31 December 2024. The -1 lets
    // mktime decide about summer time, and noon keeps the hour away from the change of day.
    local.tm_year = 124;
    local.tm_mon = 11;
    local.tm_mday = 31;
    local.tm_hour = 12;
    local.tm_isdst = -1;
    cell.CondDateToken = static_cast<std::int64_t>(std::mktime(&local)) * 1000;
    cell.update_label();
    EXPECT_EQ(std::string(cell.get_text().utf8_str()), "Date Condition | 12/31/24");
    cell.CellText = "Premiere";
    cell.update_label();
    EXPECT_EQ(std::string(cell.get_text().utf8_str()), "Premiere");
    // The locale belongs to the whole process, so it has to be put back for the tests that follow.
    std::setlocale(LC_TIME, before.c_str());
}

// ---- Go to Start ------------------------------------------------------------------

TEST_F(PlaylistJumpTest, GoToStartSendsThePlaylistBackAndPlaysWhenAsked) {
    shape(4);
    auto& cell = make<kvn_playlistitem_goto_start>(2);
    play_cue(2);
    // One frame is enough to send the pointer to 0. The journal still holds only cue 2, and the
    // further frame shows that nothing plays later either.
    frame();
    EXPECT_EQ(grid().get_cue_pointer(), 0);
    EXPECT_EQ(played(), played_cues{2});
    frame();
    EXPECT_EQ(played(), played_cues{2}) << "stopped at cue 0";

    // The journal is not cleared, so the expected list still begins with the 2 of the first part.
    // Playing cue 0 then moves the pointer on to 1.
    cell.IssuePlayCommand = true;
    play_cue(2);
    frame();
    EXPECT_EQ(played(), (played_cues{2, 2, 0})) << "the first cue plays in the same update";
    EXPECT_EQ(grid().get_cue_pointer(), 1);
}

TEST_F(PlaylistJumpTest, ASkippedGoToStartStillRunsFromRunCueEnterAction) {
    shape(4);
    auto& cell = make<kvn_playlistitem_goto_start>(2);
    // Playing passes over the cell, so the pointer moves on to 3 as after any cue. Running the
    // selected actions does not ask for this flag and sends it back to 0.
    cell.ActionSkipAlways = true;
    play_cue(2);
    frame();
    EXPECT_EQ(grid().get_cue_pointer(), 3);
    grid().select_position(kvn_pack_position(0, 2));
    grid().run_selected_actions();
    frame();
    EXPECT_EQ(grid().get_cue_pointer(), 0);
}

TEST_F(PlaylistJumpTest, AnEditOverAMixedSelectionChangesOnlyGoToStartCells) {
    shape(4);
    auto& first = make<kvn_playlistitem_goto_start>(0);
    // Type code 5 creates the kvn_playlistitem_io cell; the cast to a reference below would throw
    // for any other type.
    grid().set_new_item(kvn_pack_position(0, 1), 5);
    auto& io = dynamic_cast<kvn_playlistitem_io&>(*grid().get_item(kvn_pack_position(0, 1)));
    auto& second = make<kvn_playlistitem_goto_start>(2);
    grid().select_position(kvn_pack_position(0, 0));
    grid().toggle_selection(grid().get_item(kvn_pack_position(0, 1)));
    grid().toggle_selection(grid().get_item(kvn_pack_position(0, 2)));
    // A recording cell from the other column joins the selection too, so the edit has to skip more
    // than one foreign type.
    grid().toggle_selection(grid().get_item(kvn_pack_position(1, 3)));
    // The whole element is compared before and after, which also catches a change in a field that
    // this test does not name.
    const std::string io_before = xml_of(io);
    first.apply_issue_play(true);
    EXPECT_TRUE(first.IssuePlayCommand);
    EXPECT_TRUE(second.IssuePlayCommand);
    EXPECT_EQ(xml_of(io), io_before);
}

// ---- files and undo ------------------------------------------------------------------

// The attribute names of the element, in order.
std::vector<std::string> jump_attribute_names(const std::string& xml) {
    TiXmlDocument document;
    document.Parse(xml.c_str());
    std::vector<std::string> names;
    // Text that does not parse leaves no root element. The empty list then fails the comparison in
    // the caller instead of reading through a null pointer.
    if (!document.RootElement()) return names;
    for (const TiXmlAttribute* a = document.RootElement()->FirstAttribute(); a; a = a->Next()) {
        names.emplace_back(a->Name());
    }
    return names;
}

TEST_F(PlaylistCellXmlJumpTest, ElementsWriteTheirAttributesInOrder) {
    // These names close each of the three elements. The jump names below stand in the middle of
    // the Auto Step and Date Condition elements, after the fields of their own.
    const std::vector<std::string> common{
        "PreviousPosCol",        "PreviousPosCue",       "Type", "Comment", "CellText", "ActionSkipAlways",
        "ActionSkipInRehearsal", "ActionOnlyInRehearsal"};
    const std::vector<std::string> jump{"CondJumpAmount", "CondJumpName", "CondJumpAmountString", "CondBackforthToken",
                                        "CondJumpSideAction"};
    shape(3);
    auto& step = make<kvn_playlistitem_advance>(0);
    auto& date = make<kvn_playlistitem_cond_date>(1);
    auto& start = make<kvn_playlistitem_goto_start>(2);

    std::vector<std::string> expected{"FadeTargetTime"};
    expected.insert(expected.end(), jump.begin(), jump.end());
    expected.insert(expected.end(), common.begin(), common.end());
    EXPECT_EQ(jump_attribute_names(xml_of(step)), expected);
    // rfind with position 0 can match only at the very beginning, so a result of 0 means that the
    // text starts with this element. Besides the order, this fixes the default values.
    EXPECT_EQ(xml_of(step).rfind(R"(<PlaylistItemAdvance FadeTargetTime="1000" CondJumpAmount="1" CondJumpName="" )"
                                 R"(CondJumpAmountString="" CondBackforthToken="Go forward" )"
                                 R"(CondJumpSideAction="Clear None" PreviousPosCol="0" PreviousPosCue="0" Type="3")",
                                 0),
              0u)
        << xml_of(step);

    expected = {"CondDateToken", "CondSwitchToken", "CondEvalTimePoint"};
    expected.insert(expected.end(), jump.begin(), jump.end());
    expected.insert(expected.end(), common.begin(), common.end());
    EXPECT_EQ(jump_attribute_names(xml_of(date)), expected);

    expected = {"IssuePlayCommand"};
    expected.insert(expected.end(), common.begin(), common.end());
    EXPECT_EQ(jump_attribute_names(xml_of(start)), expected);
    EXPECT_NE(xml_of(start).find("<CellColor>"), std::string::npos);

    // Each reads back what it wrote.
    date.CondSwitchToken = "After";
    date.CondEvalTimePoint = "On Cue Exit";
    date.CondJumpSideAction = "Clear All";
    // A whole number of seconds is needed here, as the file keeps no milliseconds and a remainder
    // would not come back.
    date.CondDateToken = 1234567000;
    const std::string text = xml_of(date);
    // The copy takes the place of the Auto Step cell at cue 0, so step must not be used from here
    // on. In the same way start_copy replaces date at cue 1, whose text was taken before.
    auto& copy = make<kvn_playlistitem_cond_date>(0);
    copy.load_xml(parse(text).get(), 0);
    EXPECT_EQ(copy.CondDateToken, 1234567000);
    EXPECT_EQ(copy.CondSwitchToken, "After");
    EXPECT_EQ(copy.CondEvalTimePoint, "On Cue Exit");
    EXPECT_EQ(copy.CondJumpSideAction, "Clear All");
    start.IssuePlayCommand = true;
    auto& start_copy = make<kvn_playlistitem_goto_start>(1);
    start_copy.load_xml(parse(xml_of(start)).get(), 0);
    EXPECT_TRUE(start_copy.IssuePlayCommand);
    EXPECT_TRUE(errors().empty());
}

TEST_F(PlaylistJumpTest, UndoLeavesTheSideActionAndTheTimePointAlone) {
    shape(3);
    auto& step = make<kvn_playlistitem_advance>(0);
    step.FadeTargetTime = 4000;
    step.push_undo_state();
    step.FadeTargetTime = 9000;
    step.CondJumpSideAction = "Clear All";
    step.push_undo_state();
    // A state is pushed after each change, so undo() goes back from the second state to the first:
    // 9000 becomes 4000. The side action is not part of a state and keeps the value it was given
    // in between.
    step.undo();
    EXPECT_EQ(step.FadeTargetTime, 4000);
    EXPECT_EQ(step.CondJumpSideAction, "Clear All");

    auto& date = make<kvn_playlistitem_cond_date>(1);
    date.CondSwitchToken = "Before";
    date.push_undo_state();
    date.CondSwitchToken = "After";
    date.CondEvalTimePoint = "When in Cue";
    date.CondJumpSideAction = "Clear All";
    date.push_undo_state();
    // The switch token returns to "Before", while the time point and the side action, changed in
    // the same step, stay.
    date.undo();
    EXPECT_EQ(date.CondSwitchToken, "Before");
    EXPECT_EQ(date.CondEvalTimePoint, "When in Cue");
    EXPECT_EQ(date.CondJumpSideAction, "Clear All");
}

// ---- the dialogs ---------------------------------------------------------------------

// Answers the date dialog after noting its controls.
class date_dialogs : public kvn_test::fake_modal_dialogs {
public:
    int show_modal_dialog(wxDialog& dialog) override {
        // Message boxes go through the same call and are passed on to the base class, so they do
        // not disturb the notes about the date dialog.
        if (auto* box = dynamic_cast<kvn_messagebox_dialog*>(&dialog)) return answer_message_box(*box);
        title = dialog.GetTitle();
        auto* date = dynamic_cast<wxDatePickerCtrl*>(dialog.FindWindow(kvn_getdateortimefromuser::date_name));
        // The picker holds a text field of the same name: the dialog's own one.
        auto* own = dynamic_cast<kvn_getdateortimefromuser*>(&dialog);
        wxTextCtrl* time = own ? own->time_field() : nullptr;
        // A dialog without the expected fields is cancelled before anything more is noted, and the
        // checks on the noted values then fail.
        if (!date || !time || time->GetName() != kvn_getdateortimefromuser::time_name) return wxID_CANCEL;
        shown = date->GetValue();
        time_text = time->GetValue();
        time_enabled = time->IsEnabled();
        // The values are noted before the answer is looked at, so one object serves both cases:
        // without a valid date it cancels, with one it enters the date and confirms.
        if (!answer.IsValid()) return wxID_CANCEL;
        date->SetValue(answer);
        return wxID_OK;
    }
    wxString title;
    wxDateTime shown;
    wxString time_text;
    // Starts as true, so a check for a disabled field cannot pass when no dialog was seen.
    bool time_enabled = true;
    wxDateTime answer;  // invalid: Cancel
};

TEST_F(PlaylistJumpTest, TheDateDialogShowsTheDateAndOkSetsEverySelectedDateCondition) {
    date_dialogs dialogs;
    services.answering = &dialogs;
    shape(3);
    auto& first = make<kvn_playlistitem_cond_date>(0);
    auto& second = make<kvn_playlistitem_cond_date>(1);
    auto& step = make<kvn_playlistitem_advance>(2);
    const wxDateTime shown(15, wxDateTime::Jun, 2030);
    // The first GetValue gives the milliseconds since 1970 as wxLongLong, the second the plain
    // 64-bit number that the cell stores.
    first.CondDateToken = shown.GetValue().GetValue();
    const std::int64_t second_before = second.CondDateToken;
    // Two Date Condition cells and one Auto Step cell are selected. The chosen date must reach
    // both of the first kind and leave the third cell with its delay of 1000.
    grid().select_position(kvn_pack_position(0, 0));
    grid().toggle_selection(grid().get_item(kvn_pack_position(0, 1)));
    grid().toggle_selection(grid().get_item(kvn_pack_position(0, 2)));

    first.edit_date();
    EXPECT_EQ(dialogs.title, "Facet Assignment");
    EXPECT_TRUE(dialogs.shown.IsSameDate(shown));
    EXPECT_EQ(dialogs.time_text, "00:00:00");
    EXPECT_FALSE(dialogs.time_enabled);
    EXPECT_EQ(second.CondDateToken, second_before) << "Cancel changes nothing";

    dialogs.answer = wxDateTime(1, wxDateTime::Jan, 2031);
    // The answer is valid now, so the dialog ends with OK, and the date goes to the whole
    // selection although edit_date() is called on the first cell.
    first.edit_date();
    const std::int64_t chosen = dialogs.answer.GetValue().GetValue();
    EXPECT_EQ(first.CondDateToken, chosen);
    EXPECT_EQ(second.CondDateToken, chosen);
    EXPECT_EQ(step.FadeTargetTime, 1000);
}

// Notes the limits and start values of the two number fields and then cancels, so a test can look
// at the offer without anything being inserted.
class insert_range_dialogs : public kvn_test::fake_modal_dialogs {
public:
    int show_modal_dialog(wxDialog& dialog) override {
        if (auto* box = dynamic_cast<kvn_messagebox_dialog*>(&dialog)) return answer_message_box(*box);
        auto* column = dynamic_cast<wxSpinCtrl*>(dialog.FindWindow(kvn_dialog_insertplaylist::column_name));
        auto* row = dynamic_cast<wxSpinCtrl*>(dialog.FindWindow(kvn_dialog_insertplaylist::row_name));
        if (!column || !row) return wxID_CANCEL;
        title = dialog.GetTitle();
        ranges = {column->GetMin(), column->GetMax(), row->GetMin(), row->GetMax()};
        start = {column->GetValue(), row->GetValue()};
        return wxID_CANCEL;
    }
    wxString title;
    std::vector<int> ranges;
    std::pair<int, int> start;
};

TEST_F(PlaylistJumpTest, TheInsertionDialogOffersOneMoreColumnAndRowThanTheGrid) {
    insert_range_dialogs dialogs;
    grid().resize(8, 20);
    kvn_playlist_file file(*playlist, dialogs);
    // The file is named but need not exist: the dialog for the position appears, and is cancelled,
    // without its contents being needed.
    dialogs.choose("/nowhere/other.kvnplaylist");
    EXPECT_FALSE(file.insert_playlist_file(nullptr)) << "Cancel inserts nothing";
    EXPECT_EQ(dialogs.title, "Insert Playlist");
    // Positions count from 1, so 8 columns and 20 cues give the limits 9 and 21, which allow
    // inserting directly behind the grid.
    EXPECT_EQ(dialogs.ranges, (std::vector<int>{1, 9, 1, 21}));
    EXPECT_EQ(dialogs.start, (std::pair{1, 1}));
    EXPECT_EQ(grid().get_size(), kvn_pack_position(8, 20));
}

TEST_F(PlaylistJumpTest, BothDialogsSetTheirOwnTitleAndStartFromTheirDefaults) {
    // The title and the style passed in are not taken over: the dialog keeps its own title and has
    // no resizable border.
    kvn_getdateortimefromuser date(nullptr, wxID_ANY, "Enter date", wxDefaultPosition, wxDefaultSize, wxRESIZE_BORDER);
    EXPECT_EQ(date.GetTitle(), "Facet Assignment");
    EXPECT_EQ(date.GetWindowStyleFlag() & wxRESIZE_BORDER, 0);
    EXPECT_TRUE(date.date_field()->GetValue().IsSameDate(wxDateTime::Today()));
    // The time field can be used by default; it is edit_date() that opens the dialog with the
    // field disabled.
    EXPECT_TRUE(date.time_field()->IsEnabled());
    EXPECT_NE(date.FindWindow(wxID_OK), nullptr);
    EXPECT_NE(date.FindWindow(wxID_CANCEL), nullptr);
    date.Destroy();

    kvn_dialog_insertplaylist insert(nullptr, wxID_ANY, "other");
    EXPECT_EQ(insert.GetTitle(), "Insert Playlist");
    // These are the values before a grid is known. Inserting a file replaces them with limits
    // taken from the grid and a start at 1.
    EXPECT_EQ(insert.column_spin()->GetMax(), 100);
    EXPECT_EQ(insert.row_spin()->GetValue(), 0);
    EXPECT_EQ(insert.GetDefaultItem(), insert.FindWindow(wxID_OK));
    insert.Destroy();
}

}  // namespace
}  // namespace kvn_playlist_test
