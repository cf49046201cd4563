// kvn_playlistcontainer: one cue grid of the playlist, columns by cues.
//
// Every position holds exactly one cell, owned by a shared reference (the
// grid's, and those of the playlist's undo states that still show it). The
// grid keeps the cue pointer (the next cue to play), the selection (weak
// references) and the last selected cell. Playing a cue runs the action of
// the cue's cell in every column and the exit action of every earlier cue's
// cell of that column, nearest first, skipping cells whose skip flags
// forbid it.
//
// The grid is drawn as a table of cell labels under the playlist's toolbar:
// a click selects a cell, a right click opens the cell context menu.
//
// GUI thread only.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include <tinyxml.h>
#include <wx/string.h>

#include "playlist/kvn_playlistcontainer_state.h"
#include "playlist/kvn_playlistitem.h"
#include "widgets/kvn_widget.h"
#include "widgets/kvn_wptr.h"

class kvn_playlist;

class kvn_playlistcontainer : public virtual kvn_widget {
public:
    static constexpr int kind = 27;
    // get_selection_type of an empty and of a mixed selection.
    static constexpr std::int32_t empty_selection = 21;
    static constexpr std::int32_t mixed_selection = 24;
    static constexpr std::int32_t no_cue = -33;

    // A grid of one none cell; the playlist outlives it.
    explicit kvn_playlistcontainer(kvn_playlist& playlist);
    ~kvn_playlistcontainer() override;

    int get_type_id() const override { return kind; }
    kvn_playlist& playlist() const { return *owner; }

    // ---- the grid ------------------------------------------------------
    // (columns, cues) packed like a position; (0, 0) when empty.
    std::uint64_t get_size() const;
    std::uint32_t column_count() const { return static_cast<std::uint32_t>(columns.size()); }
    std::uint32_t cue_count() const { return columns.empty() ? 0 : static_cast<std::uint32_t>(columns[0].size()); }
    // Columns and cues (each at least 1) are added or removed at the end.
    void set_grid_size(std::uint64_t packed_size);
    void resize(std::int64_t column_total, std::int64_t cue_total);
    // Every cell becomes a none cell, every cue comment empty.
    void clear();
    kvn_wptr<kvn_playlistitem> get_item(std::uint64_t position) const;
    // A new cell of the code at the position; empty outside the grid.
    kvn_wptr<kvn_playlistitem> set_new_item(std::uint64_t position, std::int32_t code);
    // Puts a made cell at its position (outside the grid: nothing).
    void place_cell(const std::shared_ptr<kvn_playlistitem>& cell);
    // set_new_item after storing the playlist's undo state; the new cell
    // is selected.
    kvn_wptr<kvn_playlistitem> replace_cell(std::uint64_t position, std::int32_t code);
    // Every selected cell becomes a new cell of the code, selected in turn;
    // then the playlist stores one undo state.
    void replace_selected_items(std::int32_t code);
    void clear_selected_cells() { replace_selected_items(0); }
    // Inserts or removes one cell, a cue or a column at the position.
    void edit_grid_structure(std::uint64_t position, bool insert, bool cue, bool column);
    wxString get_cue_comment(std::int32_t cue) const;

    // ---- playing -----------------------------------------------------
    std::int32_t get_cue_pointer() const { return cue_pointer; }
    // Clamped to 0 .. cue count (one past the last cue allowed). With
    // autofollow on, a selection on the cue before the one just played
    // moves down to it (same column); with scroll and autoscroll on, the
    // next drawing scrolls the pointer's cue to the third visible row.
    void set_cue_pointer(std::int32_t cue, bool scroll = false);
    bool is_scroll_pending() const { return scroll_to_cue_pointer; }
    bool go_to_first_cue();
    void play_func(bool end_manual_clip);
    void prepare_play_func();
    void reset_all_from(std::int32_t cue);
    void set_paused(bool paused);
    void stop_all_running();
    // The buttons "Run cue enter action" and "Run cue exit action": every
    // selected cell's action or exit action, whatever its skip flags.
    void run_selected_actions();
    void run_selected_post_actions();
    // Remaining milliseconds of column 0's cell of the cue played last.
    std::int32_t get_remaining_time() const;

    // ---- selection ---------------------------------------------------
    void select_item(const kvn_wptr<kvn_playlistitem>& cell);
    void select_position(std::uint64_t position) { select_item(get_item(position)); }
    void toggle_selection(const kvn_wptr<kvn_playlistitem>& cell);
    void clear_selection();
    bool is_selected(const kvn_wptr<kvn_playlistitem>& cell) const;
    // The live selected cells, in grid order.
    std::vector<kvn_playlistitem*> selected_cells() const;
    kvn_wptr<kvn_playlistitem> get_last_selected() const { return last_selected; }
    std::int32_t get_selection_type() const;

    // ---- cut, copy and paste ------------------------------------------
    // The main frame's clipboard commands on the grid: copy keeps the
    // selected cells (as their file elements) and where the selection
    // starts; cut copies, then empties the selected positions; paste puts
    // the kept cells at the same places relative to the last selected
    // cell, as one undo step. Paste without a last selected cell, or one
    // that would put a cell outside the grid, changes nothing and gives
    // false.
    bool copy() override;
    bool cut() override;
    bool paste() override;
    bool can_paste() const override { return copy_buffer.FirstChildElement() != nullptr; }
    // Writes every selected cell into the element; with clear_after each
    // one's position becomes an empty cell.
    void copy_selection_to_xml(TiXmlElement& element, bool clear_after);
    // Each child with a Type becomes a new cell at target + its stored
    // position, loaded from the child. PL002 ends a failing paste; what
    // was pasted stays.
    void paste_cells_from_xml(const TiXmlElement& element, std::uint64_t target);
    // Whether every cell's stored position + offset lies inside the grid.
    bool check_paste_fits(const TiXmlElement& element, std::uint64_t offset) const;

    // ---- snapshots -----------------------------------------------------
    kvn_playlistcontainer_state get_state();
    void set_state(const kvn_playlistcontainer_state& state);
    // Only this grid's cells keep the active-grid mark.
    void mark_cells_active();

    // ---- drawing -------------------------------------------------------
    // The grid's table: the toolbar, then one label button per cell. The
    // context menu opens over the cell that was right-clicked.
    void draw_grid();

    // The settings panel's edit marks (kvn_playlistitem_panel.h).
    bool undo_edit_marked = false;
    bool undo_commit_latched = false;

private:
    bool contains(std::uint64_t position) const;
    std::shared_ptr<kvn_playlistitem> make_cell(std::uint64_t position, std::int32_t code);
    void fill_new_positions();
    void renumber_positions();
    // True when the cell was right-clicked (its menu is to open).
    bool draw_cell(kvn_playlistitem& cell);
    void draw_context_menu(std::uint64_t position);
    void draw_item_menu();
    void scroll_to_pointer_row(float rows_top, float row_height);

    kvn_playlist* owner;
    std::vector<std::vector<std::shared_ptr<kvn_playlistitem>>> columns;
    std::vector<wxString> cue_comments;
    std::int32_t cue_pointer = 0;
    std::vector<kvn_wptr<kvn_playlistitem>> selection;  // in the order of selecting
    kvn_wptr<kvn_playlistitem> last_selected;
    std::uint64_t menu_position = 0;
    bool scroll_to_cue_pointer = false;
    TiXmlElement copy_buffer{"root"};
    std::uint64_t copy_origin = 0;
};
