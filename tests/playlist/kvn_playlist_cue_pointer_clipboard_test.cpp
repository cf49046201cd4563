// A grid's cue pointer (autofollow of the selection, the autoscroll mark)
// and its cut, copy and paste of cells.
#include <string>
#include <tuple>
#include <vector>

#include "kvn_playlist_fixture.h"
#include "playlist/cells/kvn_playlistitem_io.h"

namespace kvn_playlist_test {
namespace {

using PlaylistCuePointerTest = playlist_fixture;
using PlaylistClipboardTest = playlist_fixture;

// Both the autofollow and the autoscroll checkbox are kept in this config section.
constexpr const char* autofollow_section = "/windows/misc/playlistgrid";

// Gives the IO cell at a place. The cast throws std::bad_cast if another kind is there, so a test
// stops on a cell that was not pasted as expected.
kvn_playlistitem_io& io_cell(kvn_playlistcontainer& grid, std::uint32_t column, std::uint32_t cue) {
    return dynamic_cast<kvn_playlistitem_io&>(*grid.get_item(kvn_pack_position(column, cue)));
}

// The cue just played is the pointer minus one, and the selection moves only from the cue before
// that. Pointer 3 means cue 2 was played, so a selection on cue 1 moves to 2.
TEST_F(PlaylistCuePointerTest, TheSelectionFollowsThePointerOnlyFromTheCueBeforeTheOneJustPlayed) {
    // selected cue, new pointer, autofollow, the selected cue afterwards
    const std::vector<std::tuple<std::uint32_t, std::int32_t, bool, std::uint32_t>> cases{
        {1, 3, true, 2},   // on the cue before the one just played: moves down
        {1, 3, false, 1},  // autofollow off
        {0, 3, true, 0},   // elsewhere: stays
        {2, 3, true, 2},   // on the cue just played: stays
        {3, 9, true, 3},   // pointer clamped to 4: cue 2 would follow, 3 stays
    };
    for (const auto& [selected, pointer, follow, expected] : cases) {
        cfg->set_bool(autofollow_section, "checkbox_playlist_autofollow", follow);
        grid().resize(2, 4);
        // The pointer returns to 0 before the cell is selected, so the move under test is the only
        // one that could shift this case's selection.
        grid().set_cue_pointer(0);
        grid().select_position(kvn_pack_position(1, selected));
        grid().set_cue_pointer(pointer);
        // The handle is checked first because the next line goes through it.
        ASSERT_TRUE(grid().get_last_selected());
        EXPECT_EQ(grid().get_last_selected()->get_position(), kvn_pack_position(1, expected))
            << "selected " << selected << ", pointer " << pointer << ", autofollow " << follow;
        // Following moves the selection and does not add to it: one cell is selected before and
        // after.
        EXPECT_EQ(grid().selected_cells().size(), 1u);
    }
}

TEST_F(PlaylistCuePointerTest, PlayingACueMovesTheSelectionAndMarksTheScrollWhenAutoscrollIsOn) {
    grid().resize(1, 4);
    grid().select_position(kvn_pack_position(0, 0));
    grid().set_cue_pointer(1);
    // Playing cue 1 puts the pointer on 2, and the selection on cue 0, just before the played one,
    // goes to cue 1. The test has set neither option by now, so both must be on already.
    grid().play_func(false);  // cue 1 played, pointer on 2
    EXPECT_EQ(grid().get_cue_pointer(), 2);
    EXPECT_EQ(grid().get_last_selected()->get_position(), kvn_pack_position(0, 1));
    EXPECT_TRUE(grid().is_scroll_requested());

    playlist->add_grid();
    // A second grid is needed because the first already has its scroll request set, which would
    // hide the effect of turning autoscroll off.
    kvn_playlistcontainer& second = playlist->grid(1);
    second.resize(1, 4);
    cfg->set_bool(autofollow_section, "checkbox_playlist_autoscroll", false);
    second.play_func(false);
    EXPECT_FALSE(second.is_scroll_requested());
    second.set_cue_pointer(3);
    EXPECT_FALSE(second.is_scroll_requested());  // moved without scrolling
}

TEST_F(PlaylistClipboardTest, PastedCellsKeepTheirPlacesRelativeToTheLastSelectedCell) {
    grid().resize(4, 8);
    // Type 5 is the IO cell, which is what io_cell() casts to. The two cells lie one column and
    // two cues apart, and the paste must keep that distance.
    grid().set_new_item(kvn_pack_position(2, 4), 5);
    grid().set_new_item(kvn_pack_position(3, 6), 5);
    io_cell(grid(), 2, 4).apply_command("keyboard (a)");
    io_cell(grid(), 3, 6).apply_command("dmx 1/100 2");
    io_cell(grid(), 3, 6).CellText = "house lights";
    grid().select_position(kvn_pack_position(2, 4));
    grid().toggle_selection(grid().get_item(kvn_pack_position(3, 6)));
    ASSERT_TRUE(grid().copy());
    EXPECT_TRUE(grid().can_paste());

    // This state is what undo returns to. The count is taken after it, so the one extra state
    // found later belongs to the paste.
    playlist->push_undo_state(false);  // the grid before the paste
    grid().select_position(kvn_pack_position(0, 0));
    const std::size_t states = playlist->stored_undo_states();
    // With (0, 0) selected, the cell from (2, 4) lands there and the one from (3, 6) lands at (1,
    // 2).
    ASSERT_TRUE(grid().paste());
    EXPECT_EQ(io_cell(grid(), 0, 0).io_command, "keyboard (a)");
    EXPECT_EQ(io_cell(grid(), 1, 2).io_command, "dmx 1/100 2");
    EXPECT_EQ(io_cell(grid(), 1, 2).CellText, "house lights");
    EXPECT_EQ(grid().get_item(kvn_pack_position(2, 4))->Type, 5);  // copied, not moved
    EXPECT_EQ(playlist->stored_undo_states(), states + 1);         // one step for the whole paste
    // A single undo must empty both targets, which shows that the two cells were pasted as one
    // step.
    playlist->undo();
    EXPECT_EQ(grid().get_item(kvn_pack_position(0, 0))->Type, 0);
    EXPECT_EQ(grid().get_item(kvn_pack_position(1, 2))->Type, 0);
}

TEST_F(PlaylistClipboardTest, CutEmptiesTheSourcesAndAPasteThatWouldLeaveTheGridChangesNothing) {
    grid().resize(3, 3);
    grid().set_new_item(kvn_pack_position(0, 0), 5);
    grid().set_new_item(kvn_pack_position(1, 1), 5);
    grid().select_position(kvn_pack_position(0, 0));
    grid().toggle_selection(grid().get_item(kvn_pack_position(1, 1)));
    ASSERT_TRUE(grid().cut());
    EXPECT_EQ(grid().get_item(kvn_pack_position(0, 0))->Type, 0);
    EXPECT_EQ(grid().get_item(kvn_pack_position(1, 1))->Type, 0);

    // From (2, 2) the second cell would land at (3, 3): outside.
    grid().select_position(kvn_pack_position(2, 2));
    // The handle is kept to compare identity: the refused paste must leave the very same cell in
    // place, not an equal new one.
    const kvn_wptr<kvn_playlistitem> target = grid().get_item(kvn_pack_position(2, 2));
    EXPECT_FALSE(grid().paste());
    EXPECT_EQ(grid().get_item(kvn_pack_position(2, 2)), target);
    EXPECT_TRUE(logged("Can't paste or drop outside of playlist"));
    // The fake dialogs record the message box, so its text and style can be checked without anyone
    // answering it.
    ASSERT_EQ(services.modal_dialogs.boxes().size(), 1u);
    EXPECT_EQ(services.modal_dialogs.boxes()[0].message, "Can't paste or drop outside of playlist");
    EXPECT_EQ(services.modal_dialogs.boxes()[0].caption, "Message");
    EXPECT_EQ(services.modal_dialogs.boxes()[0].style, wxOK | wxCENTRE);

    // From (1, 0) the second cell lands at (2, 1), inside the 3 by 3 grid. It also shows that the
    // refused paste did not use up the cut cells.
    grid().select_position(kvn_pack_position(1, 0));
    EXPECT_TRUE(grid().paste());
    EXPECT_EQ(grid().get_item(kvn_pack_position(1, 0))->Type, 5);
    EXPECT_EQ(grid().get_item(kvn_pack_position(2, 1))->Type, 5);
    EXPECT_EQ(services.modal_dialogs.boxes().size(), 1u) << "a paste that fits asks nothing";
}

TEST_F(PlaylistClipboardTest, NothingIsPastedWithoutALastSelectedCellOrACopy) {
    grid().resize(2, 2);
    grid().select_position(kvn_pack_position(0, 0));
    EXPECT_FALSE(grid().paste());  // nothing copied
    // After this copy there is something to paste, so the refusal below can only come from the
    // missing selection.
    ASSERT_TRUE(grid().copy());
    grid().clear_selection();
    EXPECT_FALSE(grid().paste());
    EXPECT_FALSE(grid().copy());  // nothing selected
}

TEST_F(PlaylistClipboardTest, ElementsWithoutTypeAreSkippedAndUnknownCodesGiveAWarning) {
    grid().resize(2, 2);
    // The three elements are a complete cell, one without Type and one with the code 21, which no
    // cell kind has.
    const auto root = parse(
        "<root><PlaylistItemIo PreviousPosCol=\"1\" PreviousPosCue=\"1\" Type=\"5\" IOCommand=\"timer 1\" />"
        "<PlaylistItemIo PreviousPosCol=\"0\" PreviousPosCue=\"1\" />"
        "<Odd Type=\"21\" /></root>");
    // With (0, 0) as the target, the cell noted at column 1 and cue 1 goes to (1, 1). The element
    // without Type leaves its place empty, and the unknown code is reported as PL010.
    grid().paste_cells_from_xml(*root, kvn_pack_position(0, 0));
    EXPECT_EQ(io_cell(grid(), 1, 1).io_command, "timer 1");
    EXPECT_EQ(grid().get_item(kvn_pack_position(0, 1))->Type, 0);
    EXPECT_TRUE(logged("PL010"));
}

}  // namespace
}  // namespace kvn_playlist_test
