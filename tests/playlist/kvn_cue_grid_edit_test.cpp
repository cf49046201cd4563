// Shaping a cue grid (growing, inserted and removed cues, columns and
// cells, the grid size, re-indexing), its selection (type codes, ranges,
// bounds, cell rectangles, a release over no cell) and what is dropped on
// its cells (patch elements), on a real playlist with recording cells.
#include <memory>
#include <string>
#include <vector>

#include "kvn_playlist_fixture.h"
#include "playlist/trigger/kvn_playlistitem_trigger.h"
#include "widgets/events/kvn_widget_mouse_event.h"

namespace kvn_playlist_test {
namespace {

// Each test shapes the grid, edits it through the container's public calls and then compares size,
// comments, cell types and cell addresses. Comparing addresses tells a cell that was moved from
// one that was replaced by an equal one.
class CueGridEditTest : public playlist_fixture {
protected:
    // The grid columns x cues of recording cells of the code.
    void shape(std::uint32_t columns, std::uint32_t cues, std::int32_t code = 99) {
        // resize never shrinks, so on a grid that is already larger the surplus cells stay as they
        // were.
        grid().resize(columns, cues);
        for (std::uint32_t column = 0; column < columns; ++column) {
            for (std::uint32_t cue = 0; cue < cues; ++cue) put(column, cue, code);
        }
    }
    // Replaces the cell at the position. The local shared_ptr ends here, so the pointer returned
    // is good only as long as the grid keeps the cell.
    kvn_playlistitem* put(std::uint32_t column, std::uint32_t cue, std::int32_t code) {
        auto cell = std::make_shared<recording_cell>(grid(), kvn_pack_position(column, cue), journal);
        cell->Type = code;
        grid().place_cell(cell);
        return cell.get();
    }
    // The raw address, for checking that the same object still stands somewhere after an edit.
    kvn_playlistitem* at(std::uint32_t column, std::uint32_t cue) const {
        return grid().get_item(kvn_pack_position(column, cue)).target();
    }
    kvn_wptr<kvn_playlistitem> ref(std::uint32_t column, std::uint32_t cue) const {
        return grid().get_item(kvn_pack_position(column, cue));
    }
    // Fills the comments from cue 0 down; the grid needs at least as many cues as there are texts.
    void set_comments(const std::vector<std::string>& texts) {
        for (std::size_t cue = 0; cue < texts.size(); ++cue) {
            grid().get_cue_comment_widget(static_cast<std::int32_t>(cue))->set_text(wxString::FromUTF8(texts[cue]));
        }
    }
    std::vector<std::string> comments() const {
        std::vector<std::string> texts;
        for (const wxString& text : grid().get_cue_comment_texts()) texts.emplace_back(text.utf8_str());
        return texts;
    }
    // Every cell's position is where it stands.
    bool positions_agree() const {
        for (std::uint32_t column = 0; column < grid().column_count(); ++column) {
            for (std::uint32_t cue = 0; cue < grid().cue_count(); ++cue) {
                if (at(column, cue)->get_position() != kvn_pack_position(column, cue)) return false;
            }
        }
        return true;
    }

    // A new playlist of one cell in place of the old one.
    void fresh_playlist() {
        // The old playlist goes first, so two never live on the same services. The configured size
        // must be set before the new one is built.
        playlist.reset();
        cfg->set_int("/windows/misc/playlistgrid", "cols", 1);
        cfg->set_int("/windows/misc/playlistgrid", "cues", 1);
        playlist = std::make_unique<kvn_playlist>(services);
    }

    std::vector<std::string> journal;
};

TEST_F(CueGridEditTest, ResizeOnlyGrowsKeepingEveryCellAndResetsNumbersSelectionAndPointer) {
    shape(3, 4);
    set_comments({"Intro", "2", "3", "Finale"});
    kvn_playlistitem* kept = at(2, 3);
    grid().select_position(kvn_pack_position(2, 3));
    grid().set_cue_pointer(3);

    // Smaller in both directions, so this call must not even reset the numbers, the selection or
    // the pointer.
    grid().resize(2, 2);
    EXPECT_EQ(grid().get_size(), kvn_pack_position(3, 4)) << "smaller: nothing changes";
    EXPECT_EQ(comments()[0], "Intro");
    EXPECT_EQ(grid().get_cue_pointer(), 3);
    EXPECT_EQ(grid().get_last_selected(), ref(2, 3));

    // Real growth numbers all comments afresh, so "Intro" and "Finale" are lost, while the cells
    // themselves stay the same objects.
    grid().resize(4, 6);
    EXPECT_EQ(grid().get_size(), kvn_pack_position(4, 6));
    EXPECT_EQ(at(2, 3), kept);
    EXPECT_EQ(at(3, 5)->Type, 0);
    EXPECT_EQ(comments(), (std::vector<std::string>{"1", "2", "3", "4", "5", "6"}));
    EXPECT_EQ(grid().get_last_selected(), ref(0, 0));
    EXPECT_EQ(grid().get_cue_pointer(), 0);
}

TEST_F(CueGridEditTest, AnInsertedCueIsNamedAfterTheCommentAboveIt) {
    struct insert_case {
        std::vector<std::string> before;
        std::uint32_t at;
        std::vector<std::string> after;
    };
    // The four rules in turn: with no cue above, the new one is "1"; after "2" the next number "3"
    // is taken, so it becomes "2.1"; at the end the leading number of "12b" counts on to "13"; and
    // "Finale" holds no number, so the new cue gets its own place in the grid, "4".
    for (const insert_case& c : std::vector<insert_case>{
             {{"1", "2", "3"}, 0, {"1", "1", "2", "3"}},
             {{"1", "2", "3"}, 2, {"1", "2", "2.1", "3"}},
             {{"1", "2", "12b"}, 3, {"1", "2", "12b", "13"}},
             {{"1", "2", "Finale"}, 3, {"1", "2", "Finale", "4"}},
         }) {
        fresh_playlist();
        shape(2, 3);
        set_comments(c.before);
        // The cell at cue 2 is the one to follow: an insertion at 0 or 2 pushes it down to cue 3,
        // one at 3 leaves it where it is.
        kvn_playlistitem* moved = at(1, 2);
        // The flags are insert (or else remove), whole cue and whole column. With both of the last
        // two false, the edit concerns a single cell.
        grid().edit_grid_structure(kvn_pack_position(1, c.at), true, true, false);
        EXPECT_EQ(comments(), c.after) << c.at;
        EXPECT_EQ(grid().get_size(), kvn_pack_position(2, 4));
        EXPECT_EQ(at(1, c.at)->Type, 0) << "a new none cell in every column";
        EXPECT_EQ(at(1, c.at <= 2 ? 3 : 2), moved);
        EXPECT_TRUE(positions_agree());
    }
}

TEST_F(CueGridEditTest, RemovingStopsSilentlyAtOneCueAndOneColumn) {
    shape(2, 2);
    // The first removal takes 2 x 2 to 2 x 1; the second finds only one cue left and does nothing.
    grid().edit_grid_structure(kvn_pack_position(0, 0), false, true, false);
    EXPECT_EQ(grid().get_size(), kvn_pack_position(2, 1));
    grid().edit_grid_structure(kvn_pack_position(0, 0), false, true, false);
    EXPECT_EQ(grid().get_size(), kvn_pack_position(2, 1));
    // The same for columns: the first call leaves one column and the second has no effect. Neither
    // limit counts as an error.
    grid().edit_grid_structure(kvn_pack_position(1, 0), false, false, true);
    grid().edit_grid_structure(kvn_pack_position(0, 0), false, false, true);
    EXPECT_EQ(grid().get_size(), kvn_pack_position(1, 1));
    EXPECT_TRUE(errors().empty());
}

TEST_F(CueGridEditTest, OneInsertedCellGrowsEveryColumnAndOneRemovedCellKeepsTheColumnsLength) {
    shape(3, 5);
    kvn_playlistitem* pushed = at(1, 3);
    kvn_playlistitem* last_of_column_0 = at(0, 4);
    const std::size_t states = playlist->stored_undo_states();
    // The new cell pushes column 1 down to six cells. The grid must stay rectangular, so columns 0
    // and 2 get a none cell at their foot while their other cells keep their places.
    grid().edit_grid_structure(kvn_pack_position(1, 3), true, false, false);
    EXPECT_EQ(grid().get_size(), kvn_pack_position(3, 6));
    EXPECT_EQ(at(1, 3)->Type, 0);
    EXPECT_EQ(at(1, 4), pushed);
    EXPECT_EQ(at(0, 4), last_of_column_0);
    EXPECT_EQ(at(0, 5)->Type, 0);
    EXPECT_EQ(at(2, 5)->Type, 0);
    EXPECT_EQ(comments().back(), "6");
    EXPECT_TRUE(positions_agree());
    EXPECT_EQ(playlist->stored_undo_states(), states + 1);

    // Removing the cell closes the gap in column 1 and fills its foot with a none cell. The grid
    // keeps six cues, so this does not fully reverse the insertion.
    grid().edit_grid_structure(kvn_pack_position(1, 3), false, false, false);
    EXPECT_EQ(grid().get_size(), kvn_pack_position(3, 6));
    EXPECT_EQ(at(1, 3), pushed);
    EXPECT_EQ(at(1, 5)->Type, 0);
    EXPECT_TRUE(positions_agree());
}

TEST_F(CueGridEditTest, AFailingEditReportsS016AndLeavesTheGridAsItWas) {
    shape(3, 5);
    set_comments({"a", "b", "c", "d", "e"});
    kvn_playlistitem* corner = at(2, 4);
    // Column 7 does not exist in a grid of three columns, so the edit fails. Size, cells and
    // comments must all be as before, with no half-done change left behind.
    grid().edit_grid_structure(kvn_pack_position(7, 1), false, false, false);
    EXPECT_TRUE(logged("S016: Cannot change playlist"));
    EXPECT_EQ(grid().get_size(), kvn_pack_position(3, 5));
    EXPECT_EQ(at(2, 4), corner);
    EXPECT_EQ(comments(), (std::vector<std::string>{"a", "b", "c", "d", "e"}));
    EXPECT_TRUE(positions_agree());
}

TEST_F(CueGridEditTest, GridSizeAppendsAndRemovesAtTheEndsAndZeroGivesOneByOne) {
    shape(1, 2);
    set_comments({"Intro", "7"});
    const std::size_t states = playlist->stored_undo_states();
    // From 1 x 2 to 3 x 4 takes two new columns and two new cues. The new cues count on from the
    // last comment, "7", and not from their places in the grid.
    grid().set_grid_size(kvn_pack_position(3, 4));
    EXPECT_EQ(grid().get_size(), kvn_pack_position(3, 4));
    EXPECT_EQ(playlist->stored_undo_states(), states + 1) << "one undo step for four edits";
    EXPECT_EQ(comments(), (std::vector<std::string>{"Intro", "7", "8", "9"}));
    EXPECT_TRUE(positions_agree());
    // Zero is raised to one in both directions. Cues are taken from the end, so the first one
    // keeps its comment.
    grid().set_grid_size(kvn_pack_position(0, 0));
    EXPECT_EQ(grid().get_size(), kvn_pack_position(1, 1));
    EXPECT_EQ(comments(), std::vector<std::string>{"Intro"});
}

TEST_F(CueGridEditTest, ReindexNumbersOnlyNumericAndEmptyComments) {
    shape(1, 5);
    // Each numeric or empty comment gets its cue's place counted from 1: "2.1" becomes "2", "3" in
    // the fourth cue becomes "4" and the empty one "5". "Intro" is kept but still uses up number
    // 3.
    set_comments({"1", "2.1", "Intro", "3", ""});
    grid().reindex_cues();
    EXPECT_EQ(comments(), (std::vector<std::string>{"1", "2", "Intro", "4", "5"}));
}

TEST_F(CueGridEditTest, SelectionTypeCodes) {
    struct type_case {
        const char* name;
        std::vector<std::int32_t> codes;  // one selected cell each, in column 0 down
        std::int32_t type;
    };
    // Equal codes give that code and different ones give mixed_selection. Code 7 is the exception:
    // one such cell reports 7, but two report mixed_selection although they are alike.
    for (const type_case& c : std::vector<type_case>{
             {"nothing", {}, kvn_playlistcontainer::empty_selection},
             {"two triggers", {1, 1}, 1},
             {"trigger and fade", {1, 2}, kvn_playlistcontainer::mixed_selection},
             {"two time conditions", {7, 7}, kvn_playlistcontainer::mixed_selection},
             {"one time condition", {7}, 7},
         }) {
        fresh_playlist();
        grid().resize(1, 3);
        // Growing the grid selects the cell at (0, 0). Without emptying the selection first, the
        // toggle below would take that cell out instead of adding it.
        grid().select_item({});
        for (std::uint32_t cue = 0; cue < c.codes.size(); ++cue) {
            put(0, cue, c.codes[cue]);
            grid().toggle_selection(ref(0, cue));
        }
        EXPECT_EQ(grid().get_selection_type(), c.type) << c.name;
    }
}

TEST_F(CueGridEditTest, ARangeSelectsTheRectangleAndCtrlClickTakesOneOut) {
    shape(5, 6);
    grid().select_position(kvn_pack_position(1, 1));
    // Columns 1 to 3 and cues 1 to 4 make 3 * 4 = 12 cells. The starting cell stays the last
    // selected one, and the bounds read first column, first cue, last column, last cue.
    grid().select_range(ref(3, 4));
    EXPECT_EQ(grid().selected_cells().size(), 12u);
    EXPECT_EQ(grid().get_last_selected(), ref(1, 1));
    EXPECT_EQ(grid().get_selection_bounds(), (std::array<std::int32_t, 4>{1, 1, 3, 4}));
    grid().toggle_selection(ref(2, 3));
    EXPECT_EQ(grid().selected_cells().size(), 11u);
    EXPECT_FALSE(grid().is_selected(ref(2, 3)));

    // A single selected cell does not bound anything: the bounds then span the whole grid, here
    // (0, 0) to (4, 5).
    grid().select_position(kvn_pack_position(4, 5));
    EXPECT_EQ(grid().get_selection_bounds(), (std::array<std::int32_t, 4>{0, 0, 4, 5})) << "one cell: the grid";
}

TEST_F(CueGridEditTest, CellRectanglesOutsideTheGridAreZeroAndAReleaseOverNoCellEmptiesTheSelection) {
    shape(2, 2);
    // The fractions are cut off, not rounded: 10.5 gives 10 and 40.9 gives 40.
    at(1, 1)->set_cell_rect({10.5f, 20.0f, 50.0f, 40.9f});
    EXPECT_EQ(grid().get_cell_rect(kvn_pack_position(1, 1)), (std::array<std::int32_t, 4>{10, 20, 50, 40}));
    // As an unsigned value, -1 wraps to the largest column number, so it lies far outside the grid
    // like the others.
    const auto minus_one = static_cast<std::uint32_t>(-1);
    for (const std::uint64_t outside :
         {kvn_pack_position(minus_one, 0), kvn_pack_position(2, 0), kvn_pack_position(0, 2)}) {
        EXPECT_EQ(grid().get_cell_rect(outside), (std::array<std::int32_t, 4>{0, 0, 0, 0}));
    }
    grid().select_position(kvn_pack_position(1, 1));
    t_widget_mouse_event press;
    press.kind = t_widget_mouse_event::kind_press;
    // The press alone must leave the selection as it is; only the release that follows empties it.
    grid().handle_mouseevent(press);
    EXPECT_EQ(grid().selected_cells().size(), 1u);
    t_widget_mouse_event release;
    release.kind = t_widget_mouse_event::kind_release;
    grid().handle_mouseevent(release);
    EXPECT_TRUE(grid().selected_cells().empty());
}

TEST_F(CueGridEditTest, TheSummaryOfACueIsItsCommentOrItsFirstTriggersLabel) {
    grid().resize(2, 3);
    // A comment that is only a number gives way to a trigger's label: cue 2 has one and becomes
    // "Song". Cue 0 has no trigger and keeps "1", while "Intro" is a real text and stands by
    // itself.
    set_comments({"1", "Intro", "3"});
    kvn_playlistitem& song = *grid().set_new_item(kvn_pack_position(1, 2), kvn_playlistitem_trigger::type_code);
    song.CellText = "Song";
    song.update_label();
    EXPECT_EQ(grid().describe_cue(0), "1");
    EXPECT_EQ(grid().describe_cue(1), "Intro");
    EXPECT_EQ(grid().describe_cue(2), "Song");
    // With the pointer at cue 0 no cue lies before it, so there is no last played cue to describe.
    grid().set_cue_pointer(0);
    EXPECT_EQ(grid().describe_last_played_cue(), "-");
}

// A patch element of one track whose clips carry the offsets the drop
// drops; layers with positioninstack when given.
std::string patch_text(const char* root, const std::vector<int>& positions, int clips) {
    std::string text = std::string("<") + root + "><Track>";
    for (int clip = 0; clip < clips; ++clip) {
        text += "<Clip transX=\"0.1\" transY=\"0.2\" scale=\"0.5\" name=\"c" + std::to_string(clip) + "\"/>";
        // Clips past the end of the positions get a bare Layer, so an empty list gives a patch
        // without the attribute anywhere.
        text += clip < static_cast<int>(positions.size())
                    ? "<Layer positioninstack=\"" + std::to_string(positions[static_cast<std::size_t>(clip)]) + "\"/>"
                    : std::string("<Layer/>");
    }
    return text + "</Track></" + root + ">";
}

TEST_F(CueGridEditTest, APatchDropMakesOneTriggerPerClipGrowingColumnsOnlyForClips) {
    struct patch_case {
        std::vector<int> positions;
        std::vector<std::int32_t> layers;
    };
    // Without stack positions the clips go to layers 1, 3 and 5. With them, each layer is the
    // position plus one: 4, 0, 2 gives 5, 1, 3.
    for (const patch_case& c : std::vector<patch_case>{{{}, {1, 3, 5}}, {{4, 0, 2}, {5, 1, 3}}}) {
        fresh_playlist();
        // The places record every loaded clip, so they start anew; otherwise the second case would
        // count the first one's clips too.
        services.places = fake_preload_places{};
        services.places.next_free = 7;
        services.places.active_track = 1;
        grid().resize(3, 6);
        const auto patch = parse(patch_text("KovantaPatch_V2_0", c.positions, 3));
        // The drop puts a trigger in this cell's own place, so the reference is not used after the
        // call and the cells are fetched again below.
        kvn_playlistitem& target = *at(2, 5);
        ASSERT_TRUE(target.drop_patch(*patch, 750));
        // Three clips from column 2 on need columns 2 to 4, so a grid of three columns grows to
        // five. The number of cues stays at six.
        EXPECT_EQ(grid().get_size(), kvn_pack_position(5, 6)) << "columns 3 and 4 added for two more clips";
        ASSERT_EQ(services.places.patch_clips.size(), 3u);
        for (std::uint32_t clip = 0; clip < 3; ++clip) {
            const auto& loaded = services.places.patch_clips[clip];
            EXPECT_EQ(loaded.place, 7 + static_cast<std::int32_t>(clip));
            EXPECT_EQ(loaded.track, 2) << "the active track, 1-based";
            EXPECT_EQ(loaded.layer, c.layers[clip]);
            // The clips in the patch carry an offset, but a drop on the playlist must not keep it.
            EXPECT_FALSE(loaded.kept_translation);
            auto* trigger = dynamic_cast<kvn_playlistitem_trigger*>(at(2 + clip, 5));
            ASSERT_NE(trigger, nullptr) << clip;
            // The trigger counts places from 1 and the preload places count from 0: place 7 is
            // index 8.
            EXPECT_EQ(trigger->PreloadIndex, 8 + static_cast<std::int32_t>(clip));
            EXPECT_EQ(trigger->FadeInTime, 750);
            EXPECT_EQ(trigger->FadeOutTime, 750);
            EXPECT_EQ(trigger->ClipPlayMode, "oneshot");
        }
    }
}

TEST_F(CueGridEditTest, AnElementThatIsNoPatchIsRefusedAndChangesNothing) {
    grid().resize(2, 2);
    kvn_playlistitem* before = at(0, 0);
    // The element is built like a valid patch and differs from it in the root's name, so the name
    // alone must lead to the refusal, before any clip is loaded or any column added.
    const auto element = parse(patch_text("KovantaPatch_V1_0", {}, 2));
    EXPECT_FALSE(at(0, 0)->drop_patch(*element, 500));
    EXPECT_EQ(at(0, 0), before);
    EXPECT_EQ(grid().get_size(), kvn_pack_position(2, 2));
    EXPECT_TRUE(services.places.patch_clips.empty());
}

}  // namespace
}  // namespace kvn_playlist_test
