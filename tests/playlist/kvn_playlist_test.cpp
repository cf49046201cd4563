// The playlist: its settings (palette, zoom), a fresh playlist's labels,
// time spans, the cell registry across grids and edits, and undo.
#include <string>
#include <vector>

#include "kvn_playlist_fixture.h"
#include "playlist/cells/kvn_playlistitem_io.h"

namespace kvn_playlist_test {
namespace {

using PlaylistTest = playlist_fixture;
using PlaylistRegistryTest = playlist_fixture;
using PlaylistUndoTest = playlist_fixture;

// The undo switch and the zoom are stored here, the twelve palette colours in the subsection
// below.
constexpr const char* grid_section = "/windows/misc/playlistgrid";
constexpr const char* palette_section = "/windows/misc/playlistgrid/plitemcolor";

TEST_F(PlaylistTest, ThePaletteIsReadByTheFirstCellAndWrittenBackByTheLast) {
    // The fixture's own playlist has already read its palette, so it has to go before the stored
    // colours are planted and a new one reads them.
    playlist.reset();
    cfg->set_string(palette_section, "stored_color_3", "1.000000 0.000000 0.000000 1.000000");
    cfg->set_string(palette_section, "stored_color_11", "0.000000 0.000000 1.000000 0.500000");
    playlist = std::make_unique<kvn_playlist>(services);
    auto& palette = playlist->cell_registry().palette();
    EXPECT_EQ(color_to_string(palette[3]), "1.000000 0.000000 0.000000 1.000000");
    EXPECT_EQ(color_to_string(palette[11]), "0.000000 0.000000 1.000000 0.500000");
    // Colour 0 was not planted, so it shows the default.
    EXPECT_EQ(color_to_string(palette[0]), "0.450000 0.450000 0.450000 1.000000");
    // Reading also fills the gaps: after construction all twelve keys exist, though only two were
    // planted by hand.
    for (int n = 0; n < 12; ++n) {
        EXPECT_NE(cfg->get_string(palette_section, "stored_color_" + std::to_string(n), "missing"), "missing");
    }
    palette[5] = kvn_color{0.0f, 1.0f, 0.0f, 1.0f};
    // Overwriting the stored text proves that the final value is written when the last cell goes,
    // not when the palette was changed.
    cfg->set_string(palette_section, "stored_color_5", "changed meanwhile");
    playlist.reset();  // the last cell goes
    EXPECT_EQ(cfg->get_string(palette_section, "stored_color_5", ""), "0.000000 1.000000 0.000000 1.000000");
}

TEST_F(PlaylistTest, ZoomIsReadClampedAndWrittenBack) {
    EXPECT_FLOAT_EQ(playlist->get_zoom(), 1.0f);
    // Percentages map to factors held between 0.1 and 1.0: 5 is raised to 0.1, 150 is lowered to
    // 1.0 and 55 passes as 0.55.
    for (const auto& [percent, zoom] : std::vector<std::pair<float, float>>{{5, 0.1f}, {150, 1.0f}, {55, 0.55f}}) {
        playlist->set_zoom_percent(percent);
        EXPECT_FLOAT_EQ(playlist->get_zoom(), zoom) << percent;
    }
    playlist->set_zoom(0.01f);
    EXPECT_FLOAT_EQ(playlist->get_zoom(), 0.1f);
    playlist->set_zoom(0.4f);
    playlist.reset();
    // Compared with a tolerance because the zoom is a float and the stored number a double, and
    // 0.4 is exact in neither.
    EXPECT_NEAR(cfg->get_double(grid_section, "slider_ui_playlist_zoom", 0.0), 0.4, 1e-6);
    playlist = std::make_unique<kvn_playlist>(services);
    EXPECT_NEAR(playlist->get_zoom(), 0.4f, 1e-6);
}

TEST_F(PlaylistTest, AFreshPlaylistHasOneGridOfOneEmptyCellAndEmptyLabels) {
    EXPECT_EQ(playlist->grid_count(), 1u);
    // A size is packed like a position, columns first and cues second. An empty cell has Type 0.
    EXPECT_EQ(grid().get_size(), kvn_pack_position(1, 1));
    EXPECT_EQ(grid().get_item(kvn_pack_position(0, 0))->Type, 0);
    EXPECT_EQ(playlist->remaining_time_label.get_text(), "00:00:00");
    EXPECT_EQ(playlist->next_cue_time_label.get_text(), "00:00:00");
    EXPECT_EQ(playlist->last_cue_label.get_text(), "(no clip)");
    EXPECT_EQ(playlist->next_cue_label.get_text(), "(no clip)");
    EXPECT_FALSE(playlist->rehearsal_mode);
}

TEST_F(PlaylistTest, TimeSpansKeepCountingHoursPastADay) {
    // Milliseconds are cut off, not rounded, and negative spans show as zero. 90,000,000 ms is 25
    // hours and does not wrap to 01:00:00. The 100,000 hour row exceeds 32 bits, so the value has
    // to stay 64 bits wide throughout.
    const std::vector<std::pair<std::int64_t, std::string>> rows{
        {0, "00:00:00"},         {999, "00:00:00"},        {61'000, "00:01:01"},
        {3'599'999, "00:59:59"}, {90'000'000, "25:00:00"}, {360'000'000'000, "100000:00:00"},
        {-5, "00:00:00"}};
    for (const auto& [ms, text] : rows) EXPECT_EQ(kvn_time_span_text(ms), text) << ms;
}

TEST_F(PlaylistTest, PlaylistSizeZeroGivesOneByOne) {
    grid().resize(4, 4);
    grid().set_grid_size(kvn_pack_position(0, 0));
    EXPECT_EQ(grid().get_size(), kvn_pack_position(1, 1));
    // Each dimension is raised to at least 1 on its own: the negative column count becomes 1 while
    // the 2 cues are kept.
    grid().resize(-3, 2);
    EXPECT_EQ(grid().get_size(), kvn_pack_position(1, 2));
}

TEST_F(PlaylistTest, DeleteOverAGridEmptiesTheActiveGridsSelection) {
    // Adding a grid leaves the first one active, so the deletion below acts on that one.
    playlist->add_grid();
    grid().resize(2, 1);
    grid().set_new_item(kvn_pack_position(0, 0), 5);
    grid().set_new_item(kvn_pack_position(1, 0), 5);
    grid().select_position(kvn_pack_position(0, 0));
    grid().toggle_selection(grid().get_item(kvn_pack_position(1, 0)));
    // Both conditions are needed: the pointer over a grid and the playlist tab active. Each of the
    // two refusals lacks one of them, and the cells must survive both for the final call to have
    // something to empty.
    EXPECT_FALSE(playlist->delete_key_pressed(false));
    services.tab_active = false;
    EXPECT_FALSE(playlist->delete_key_pressed(true));
    services.tab_active = true;
    EXPECT_TRUE(playlist->delete_key_pressed(true));  // over any grid, the active one acts
    EXPECT_EQ(grid().get_item(kvn_pack_position(0, 0))->Type, 0);
    EXPECT_EQ(grid().get_item(kvn_pack_position(1, 0))->Type, 0);
}

TEST_F(PlaylistRegistryTest, ReplacedCellsAreReleasedWhenNothingHoldsThem) {
    // Stored undo states would keep the replaced cells alive, so undo has to be off for the count
    // to hold.
    cfg->set_bool(grid_section, "checkbox_playlist_undo", false);
    grid().resize(20, 200);
    // Ten rounds over 20 by 200 cells make 40,000 replacements, yet only the 4,000 cells now in
    // the grid may remain alive.
    for (int round = 0; round < 10; ++round) {
        for (std::uint32_t column = 0; column < 20; ++column) {
            for (std::uint32_t cue = 0; cue < 200; ++cue) grid().replace_cell(kvn_pack_position(column, cue), 5);
        }
    }
    EXPECT_EQ(playlist->cell_registry().live_count(), 4000u);
    // The widget registry is checked as well: the cells in place must still be registered for
    // updates after their predecessors have gone.
    std::size_t updating = 0;
    for (std::uint32_t column = 0; column < 20; ++column) {
        for (std::uint32_t cue = 0; cue < 200; ++cue) {
            updating += registry.is_updating_widget(grid().get_item(kvn_pack_position(column, cue))) ? 1 : 0;
        }
    }
    EXPECT_EQ(updating, 4000u);
}

TEST_F(PlaylistRegistryTest, UndoBringsBackTheSameCellAndGridsKeepTheirOwnCells) {
    kvn_playlistcontainer& second = playlist->add_grid();
    second.resize(3, 3);
    // A weak handle, which tests false once its cell is destroyed, so it shows whether the cell
    // survives without keeping it alive.
    const kvn_wptr<kvn_playlistitem> kept = second.set_new_item(kvn_pack_position(2, 2), 5);
    playlist->push_undo_state(false);
    const kvn_wptr<kvn_playlistitem> original = grid().get_item(kvn_pack_position(0, 0));
    grid().replace_cell(kvn_pack_position(0, 0), 5);
    playlist->push_undo_state(false);
    EXPECT_NE(grid().get_item(kvn_pack_position(0, 0)), original);
    ASSERT_TRUE(original);  // an undo state still holds it
    playlist->undo();
    // Compares identity, not just type: the undo puts back the very cell that was replaced, not a
    // copy.
    EXPECT_EQ(grid().get_item(kvn_pack_position(0, 0)), original);

    // A grid made and destroyed beside them touches only its own cells.
    const std::size_t before = playlist->cell_registry().live_count();
    // Built on the same playlist but not added to it. After the resize it accounts for exactly its
    // 2 by 2 cells, and destroying it must give back those four and no others.
    auto extra = std::make_unique<kvn_playlistcontainer>(*playlist);
    extra->resize(2, 2);
    EXPECT_EQ(playlist->cell_registry().live_count(), before + 4);
    extra.reset();
    EXPECT_EQ(playlist->cell_registry().live_count(), before);
    EXPECT_TRUE(kept);
    EXPECT_EQ(second.get_item(kvn_pack_position(2, 2)), kept);
    EXPECT_EQ(grid().get_item(kvn_pack_position(0, 0)), original);
}

TEST_F(PlaylistUndoTest, UndoOfASecondGridEditRestoresBothGridsAndStartsOver) {
    kvn_playlistcontainer& second = playlist->add_grid();
    grid().resize(1, 3);
    second.resize(2, 2);
    playlist->push_undo_state(false);
    grid().set_new_item(kvn_pack_position(0, 1), 5);
    second.replace_cell(kvn_pack_position(1, 1), 5);
    playlist->push_undo_state(false);
    // Moves the active grid and the cue pointer away from 0, so that the undo's return to the
    // start is visible.
    playlist->set_active_grid(1);
    grid().set_cue_pointer(2);
    EXPECT_EQ(second.get_item(kvn_pack_position(1, 1))->Type, 5);
    // The two pushes above see the edited cells as 0 and 0, then as 5 and 5. The undo must land
    // between them, with 5 in the first grid and 0 in the second.
    playlist->undo();
    EXPECT_EQ(second.get_item(kvn_pack_position(1, 1))->Type, 0);
    EXPECT_EQ(grid().get_item(kvn_pack_position(0, 1))->Type, 5);  // stored with the second grid's edit
    EXPECT_EQ(playlist->get_active_grid(), 0);
    EXPECT_EQ(grid().get_cue_pointer(), 0);
    EXPECT_EQ(services.clock_resets, 2) << "Go to Start and the undo each restart the timer clock";
}

TEST_F(PlaylistUndoTest, UndoOfAnInsertedCueGivesBackTheCommentsAndTheSelection) {
    grid().resize(3, 3);
    grid().get_cue_comment_widget(1)->set_text("Intro");
    const kvn_wptr<kvn_playlistitem> first = grid().get_item(kvn_pack_position(0, 0));
    const kvn_wptr<kvn_playlistitem> other = grid().get_item(kvn_pack_position(2, 1));
    // The toggle adds this cell but leaves the first one as the last selected, which the final
    // check depends on.
    grid().select_item(first);
    grid().toggle_selection(other);
    playlist->push_undo_state(false);
    grid().edit_grid_structure(kvn_pack_position(0, 1), true, true, false);
    ASSERT_EQ(grid().cue_count(), 4u);
    // The insertion drops the selection, so what is found after the undo was restored from the
    // stored state.
    EXPECT_TRUE(grid().selected_cells().empty());
    playlist->undo();
    EXPECT_EQ(grid().cue_count(), 3u);
    // Cues without a text of their own carry their number counted from 1, so cue 1 reads Intro
    // between 1 and 3.
    EXPECT_EQ(grid().get_cue_comment_texts(), (std::vector<wxString>{"1", "Intro", "3"}));
    EXPECT_EQ(grid().get_item(kvn_pack_position(2, 1)), other);
    // A cell carries its own position besides its place in the grid, and an undo has to bring both
    // back into agreement.
    EXPECT_EQ(grid().get_item(kvn_pack_position(2, 1))->get_position(), kvn_pack_position(2, 1));
    EXPECT_EQ(grid().selected_cells(), (std::vector<kvn_playlistitem*>{first.target(), other.target()}));
    EXPECT_EQ(grid().get_last_selected(), first);
}

TEST_F(PlaylistUndoTest, WithUndoOffEditsStoreNothing) {
    cfg->set_bool(grid_section, "checkbox_playlist_undo", false);
    grid().resize(2, 2);
    const kvn_wptr<kvn_playlistitem> original = grid().get_item(kvn_pack_position(0, 0));
    grid().replace_cell(kvn_pack_position(0, 0), 5);
    playlist->push_undo_state(false);
    // With no undo state holding it, the replaced cell dies at once. The same handle stays valid
    // when undo is on.
    EXPECT_FALSE(original);
    // Nothing was stored, so the undo has nothing to go back to and the new cell stays.
    playlist->undo();
    EXPECT_EQ(grid().get_item(kvn_pack_position(0, 0))->Type, 5);
}

}  // namespace
}  // namespace kvn_playlist_test
