// kvn_playlistcontainer: one cue grid of the playlist, columns by cues.
//
// Every position holds exactly one cell, owned by a shared reference (the
// grid's, and those of the playlist's undo states that still show it). The
// grid keeps the cue pointer (the next cue to play), the selection (weak
// references) and the last selected cell. Playing a cue runs the action of
// the cue's cell in every column and the exit action of every earlier cue's
// cell of that column, nearest first, skipping cells whose skip flags
// forbid it; a cell that throws is reported with its position and the Go
// goes on. The Go moves the pointer (the selection follows it when the
// playlist's autofollow is on) and asks the OSC object to publish.
//
// Every cue has a comment cell (kvn_playlistcuecomment) whose text names
// it: "go to cue" and the cue summaries read it, and a comment of the form
// HH:MM:SS:FF makes a timecode cue that incoming MIDI time code plays.
// Trigger cells (kvn_playlistitem_trigger_calls) whose clips play are kept
// per column as running items; preparing the grid takes the textures
// their media will need from the texture pool in advance.
//
// The grid is drawn as a table of cell labels under the playlist's toolbar:
// a click selects a cell, a right click opens the cell context menu.
//
// GUI thread only.
#pragma once
#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <tinyxml.h>
#include <wx/string.h>

#include "foundation/refs/kvn_wptr.h"
#include "imgui/items/kvn_imgui_hover_timer.h"
#include "playlist/grid/kvn_playlistcontainer_state.h"
#include "playlist/grid/kvn_playlistcuecomment.h"
#include "playlist/kvn_playlistitem.h"
#include "playlist/subtitles/srt_import_settings.h"
#include "widgets/kvn_widget.h"

class kvn_layer;
class kvn_playlist;
class kvn_playlistitem_trigger_calls;

// Orders weak references by their owner records, which stay put when the
// target goes.
struct kvn_playlistitem_ref_order {
    bool operator()(const kvn_wptr<kvn_playlistitem>& a, const kvn_wptr<kvn_playlistitem>& b) const {
        return a.owner_record() < b.owner_record();
    }
};
using kvn_playlistitem_ref_set = std::set<kvn_wptr<kvn_playlistitem>, kvn_playlistitem_ref_order>;

class kvn_playlistcontainer : public virtual kvn_widget {
public:
    static constexpr int kind = 27;
    // get_selection_type of an empty and of a mixed selection.
    static constexpr std::int32_t empty_selection = 21;
    static constexpr std::int32_t mixed_selection = 24;
    static constexpr std::int32_t no_cue = -33;

    // The debug line of a Go outside the grid, before the cue pointer.
    static constexpr const char* outside_range_text = "warn, jump outside playlist range";
    // The notification kind the target gets when the cue pointer moves.
    static constexpr float cue_pointer_moved = 1013.0f;

    // A grid of the settings' size (cols x cues, each at least 1); the
    // playlist outlives it.
    explicit kvn_playlistcontainer(kvn_playlist& playlist);
    ~kvn_playlistcontainer() override;

    int get_type_id() const override { return kind; }
    kvn_playlist& playlist() const { return *owner; }

    // ---- the grid ------------------------------------------------------
    // (columns, cues) packed like a position; (0, 0) when empty.
    std::uint64_t get_size() const;
    std::uint32_t column_count() const { return static_cast<std::uint32_t>(columns.size()); }
    std::uint32_t cue_count() const { return columns.empty() ? 0 : static_cast<std::uint32_t>(columns[0].size()); }
    // Columns (low half, at least 1) and cues (high half; 1 when not
    // positive) are appended or removed at the right and bottom ends, one
    // structural edit each, so appended cues go on counting; one undo step.
    void set_grid_size(std::uint64_t packed_size);
    // Grows the grid to at least that size (each at least 1); it never
    // shrinks. When it grows, every comment gets its cue's number back, the
    // cell at (0, 0) is selected and the playback state is reset.
    void resize(std::int64_t column_total, std::int64_t cue_total);
    // Every cell becomes a none cell, every comment its cue's number; the
    // grid keeps its size.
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
    // Inserts or removes a column, a cue or one cell at the position, after
    // emptying the selection. An inserted cue is named after the comment
    // above it ("4" gives "4.1"; at the end, its leading number + 1); one
    // inserted cell grows every column by a cue. Removing the last column
    // or cue is refused. A failing edit reports S016 and leaves the grid as
    // it was.
    void edit_grid_structure(std::uint64_t position, bool insert, bool cue, bool column);
    // Every cell gets its position back; the target hears kind 1013 and the
    // playlist stores an undo state.
    void renumber_cells();
    // ---- cue comments ------------------------------------------------
    wxString get_cue_comment(std::int32_t cue) const;
    // Null outside the comment list.
    kvn_playlistcuecomment* get_cue_comment_widget(std::int32_t cue) const;
    // Every comment text, in cue order.
    std::vector<wxString> get_cue_comment_texts() const;
    // A comment cell named after the cue's 1-based number.
    std::unique_ptr<kvn_playlistcuecomment> create_cue_comment(std::int32_t cue);
    // Numeric comments (digits with an optional sign, dots ignored, or
    // empty) become their cue's 1-based number; others keep their text.
    void reindex_cues();
    // The first cue whose comment starts with the text (case-sensitive);
    // no_cue when none.
    std::int32_t find_cue_by_comment(const wxString& text) const;
    // The matching cue (comparison ignoring case) becomes the cue played
    // last; false when none matches.
    bool go_to_cue_by_comment(const wxString& text, bool scroll);
    // A comment was clicked: its cue is the next to play, and every cell
    // resets its run state for it.
    void comment_clicked(std::int32_t cue);
    // The summary of a cue: its comment, or, while the comment is a
    // number, the label of the cue's first trigger cell; "-" outside.
    wxString describe_cue(std::int32_t cue) const;
    wxString describe_cue_at_pointer() const { return describe_cue(cue_pointer); }
    wxString describe_last_played_cue() const { return describe_cue(cue_pointer - 1); }
    // The cue pointer + 1 in decimal while that is a cue, else empty.
    wxString describe_cue_after_pointer() const;

    // ---- playing -----------------------------------------------------
    std::int32_t get_cue_pointer() const { return cue_pointer; }
    // Clamped to 0 .. cue count (one past the last cue allowed). The
    // selection follows from the cue before; scroll asks the table to show
    // the pointer (with autoscroll on); the target hears kind 1013.
    bool set_cue_pointer(std::int32_t cue, bool scroll = false);
    // Stops everything; the pointer becomes 0 with two cues or more, else
    // no_cue. True when it is 0.
    bool go_to_first_cue();
    bool go_to_next_cue();
    bool go_to_previous_cue();
    bool can_go_next() const;
    bool can_go_previous() const;
    bool is_scroll_requested() const { return scroll_to_cue_pointer; }
    void clear_scroll_request() { scroll_to_cue_pointer = false; }
    // Plays the cue at the pointer. With end_manual_clip, a trigger of the
    // previous cue that holds its clip ("manual, end clip") is only asked
    // to end it, and the cue plays when it does.
    void play_func(bool end_manual_clip);
    // Prepares every cell and takes the textures of the trigger cells'
    // media in advance (the most that are ever in use at once).
    void prepare_play_func();
    // MIDI time code: the latest timecode cue passed between reference and
    // current plays with the next frame, once until go_to_first_cue. True
    // when a timecode cue lies between the two.
    bool play_timecode_cues(const wxString& current, const wxString& reference);
    // Forgets which timecode cues fired.
    void clear_fired_timecodes() { fired_timecodes.clear(); }
    void reset_all_from(std::int32_t cue);
    void set_paused(bool paused);
    void stop_all_running();
    // The buttons "Run cue enter action" and "Run cue exit action": every
    // selected cell's action or exit action, whatever its skip flags.
    void run_selected_actions();
    void run_selected_post_actions();
    // Remaining milliseconds of column 0's cell of the cue played last;
    // before a Go, of the first running item (a dead one empties them).
    std::int32_t get_remaining_time();

    // ---- running items -------------------------------------------------
    // With a layer the cell runs in its column; without, it stops running.
    void set_running(const kvn_wptr<kvn_playlistitem>& cell, const kvn_wptr<kvn_layer>& layer);
    kvn_playlistitem_ref_set get_running_items(std::int32_t column);
    // Removes the layers of the column's running triggers; true when one
    // was removed.
    bool stop_column_clips(std::int32_t column);

    // ---- remote control ------------------------------------------------
    // values[prefix + "active_cue"] becomes the cue pointer.
    void resolve_cue_address(const std::string& prefix, std::map<std::string, std::int32_t>& values) const;
    // Cue pointer, columns and cues as three floats.
    void osc_append_reply(kvn_osc_reply& reply) override;

    // ---- selection ---------------------------------------------------
    void select_item(const kvn_wptr<kvn_playlistitem>& cell);
    void select_position(std::uint64_t position) { select_item(get_item(position)); }
    void toggle_selection(const kvn_wptr<kvn_playlistitem>& cell);
    // Shift-click: the selection becomes every cell of the rectangle spanned
    // by the last selected cell and this one; the last selected cell stays.
    void select_range(const kvn_wptr<kvn_playlistitem>& cell);
    void clear_selection();
    // First column, first cue, last column, last cue of the selected cells;
    // the whole grid with at most one selected.
    std::array<std::int32_t, 4> get_selection_bounds() const;
    // The cell's screen rectangle as last drawn; zeros outside the grid.
    std::array<std::int32_t, 4> get_cell_rect(std::uint64_t position) const;
    // The first cell, column by column, whose drawn rectangle holds the
    // ImGui pointer; empty when none does.
    kvn_wptr<kvn_playlistitem> cell_under_pointer() const;
    // A button release over no cell empties the selection.
    void handle_mouseevent(const t_widget_mouse_event& event) override;
    // Media files dropped over the grid go to the cell under the pointer;
    // false over no cell.
    bool drop_files(const std::set<wxString>& names) override;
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
    // Whether every selected cell's position + offset lies inside the grid.
    bool check_paste_fits(const std::vector<kvn_playlistitem*>& cells, std::uint64_t offset) const;
    // "Can't paste or drop outside of playlist" in the message box.
    void show_outside_message();

    // ---- dragging and dropping onto cells --------------------------------
    // A dragged selection dropped on the target cell moves there (Shift:
    // is copied), the dragged cell landing on the target, as one undo step.
    // Nothing when the dragged cell is not selected or is a lone none cell;
    // a selection that would leave the grid shows the message box.
    void move_selection_onto(kvn_playlistitem& dragged, kvn_playlistitem& target, bool copy_cells);
    // The signed (column, cue) offset a hovering drag would move the
    // selection by; (0, 0) without a drag.
    std::pair<std::int32_t, std::int32_t> get_drop_offset() const { return drop_offset; }
    void set_drop_offset(std::int32_t column, std::int32_t cue) { drop_offset = {column, cue}; }
    // A patch element dropped on a cell: one trigger cell per clip from the
    // cell rightwards (the grid grows a column at a time), each clip read
    // into a free preload place; false when the element is no patch.
    bool insert_cells_from_patch(const TiXmlElement& patch, kvn_playlistitem& target, std::int32_t fade_in_ms);
    // Media files dropped on a cell: one trigger cell each from the cell
    // down in name order (the grid grows cues as needed), each file queued
    // in a free preload place, as one undo step.
    bool insert_cells_from_files(const std::set<wxString>& names, kvn_playlistitem& target);

    // ---- file element --------------------------------------------------
    // Appends the grid's element to parent: one column element per column
    // holding its cells' elements in cue order, then one element per cue
    // comment (its text in UTF-8 and its band colour). An empty position
    // throws "Null pointer".
    void store_xml(TiXmlNode* parent) override;
    using kvn_widget::load_xml;
    // Reads a grid element. A negative start column clears the grid and
    // reads from (0, 0); otherwise the element's cells go from the start
    // column and cue on. The grid only grows. Comments are read from the
    // start cue on; more comments than cues report PL009 and the rest is
    // skipped. A comment that is no UTF-8 is read as Windows-1252. Ends
    // with the cell at (0, 0) selected and the target told (kind 1013).
    void load_xml(const TiXmlElement* element, std::int32_t start_column, std::int32_t start_cue);
    // The columns and cues a grid needs to hold the element read from the
    // start column and cue as load_xml reads it: (0, 0) for an empty one.
    static std::pair<std::uint64_t, std::uint64_t> element_extent(const TiXmlElement& element,
                                                                  std::int32_t start_column, std::int32_t start_cue);

    // ---- snapshots -----------------------------------------------------
    kvn_playlistcontainer_state get_state();
    void set_state(const kvn_playlistcontainer_state& state);
    // Only this grid's cells keep the active-grid mark.
    void mark_cells_active();

    // ---- SubRip import ---------------------------------------------------
    // The cell menu's submenu "Import .srt Subtitle File", drawn every frame
    // while it is open: the import settings and the button "Open .srt
    // File", which asks for a file, imports it from the cell's position
    // down, stores one undo state and closes the menu.
    void import_srt_file(kvn_playlistitem& cell);
    // Reads the SubRip file and writes one text trigger per subtitle from
    // the position down, as the settings' mode says ("No Auto Step": the
    // texts only; "Auto Step": Auto Step cells in the next column wait out
    // the subtitle times; "Timecode": the cue comments get the start and
    // end times and a Clear Clips cell follows each text). The grid grows
    // to hold it. A file that is not read reports PL012 and changes
    // nothing: false then.
    bool import_srt_path(const wxString& path, std::uint64_t position, const srt_import_settings& settings);

    // ---- drawing -------------------------------------------------------
    // The grid's table: the toolbar, then an ImGui table below it of the
    // comment column and one fixed-width column per grid column, which
    // scrolls alone (the autoscroll moves the rows, never the toolbar).
    // Only the rows and columns in view are drawn. The zoom scales the
    // font, paddings and cells. Over the table, the cue played last is
    // marked with two white lines and a selection of several cells with a
    // dashed outline. The context menu opens over the cell that was
    // right-clicked.
    void draw_table();

    // The settings panel's edit marks (kvn_playlistitem_panel.h).
    bool undo_edit_marked = false;
    bool undo_commit_latched = false;

private:
    bool contains(std::uint64_t position) const;
    std::shared_ptr<kvn_playlistitem> make_cell(std::uint64_t position, std::int32_t code);
    void fill_new_positions();
    void renumber_positions();
    void renumber_comments();
    void reset_playback_state();
    // The cell as a trigger, or null.
    static kvn_playlistitem_trigger_calls* as_trigger(kvn_playlistitem* cell);
    // A previous trigger still holding its clip in "manual, end clip" was
    // asked to end it: the Go waits.
    bool wait_for_manual_end(std::size_t cue);
    // The cell's action or exit action; a throw is reported with the
    // cell's position.
    void run_guarded(kvn_playlistitem& cell, bool enter);
    std::optional<std::pair<int, int>> trigger_media_size(kvn_playlistitem* cell) const;
    // True when the cell was right-clicked (its menu is to open).
    bool draw_cell(kvn_playlistitem& cell);
    void draw_context_menu(std::uint64_t position);
    void draw_item_menu();
    // What the rows of one frame leave to the frame's end.
    struct table_frame {
        bool open_menu = false;
        std::int32_t clicked_comment = no_cue;
        // The row being drawn is the cue played last.
        bool in_played_row = false;
        bool empty_reported = false;
    };
    // The rows through a list clipper in the table of one column per grid
    // column, or, for a grid wider than a table may be, in a scrolling
    // region that draws the columns in view.
    void draw_table_rows(float zoom, table_frame& frame);
    void draw_region_rows(float zoom, table_frame& frame);
    // Ctrl + wheel over the current window or its children.
    void apply_wheel_zoom(float zoom);
    void draw_comment_cell(std::uint32_t cue, float width, table_frame& frame);
    void draw_grid_cell(std::uint32_t column, std::uint32_t cue, const std::array<float, 4>& rect, table_frame& frame);
    // Over the table: the lines of the cue played last and the selection's
    // outline.
    void draw_table_overlay(ImVec2 size);
    // After a clipper step showing rows [first_row, end_row): a pointer
    // outside them (but for the last two) scrolls to its cue as the third
    // visible row and ends the request.
    void scroll_to_pointer_row(int first_row, int end_row, float rows_top, float row_height);
    // The dashed frame around a selection of two cells or more.
    void draw_selection_outline();
    // The cell's button, its drag and drop, tooltip, overlays and label.
    void handle_cell_click(const kvn_wptr<kvn_playlistitem>& cell);
    void draw_cell_drag_drop(kvn_playlistitem& cell);
    void draw_cell_overlay(kvn_playlistitem& cell, const std::array<float, 4>& rect);
    void draw_cell_label(kvn_playlistitem& cell, const std::array<float, 4>& rect, bool hovered, ImGuiID button);
    void show_cell_tooltip(kvn_playlistitem& cell, ImGuiID button);
    // The first frame with a button released after a drag hovered a cell
    // ends that drag: no offset, no hold.
    void end_abandoned_drag();
    // The inserted cue's comment text, the grid then holding new_count cues.
    wxString inserted_cue_text(std::uint32_t at_cue, std::uint32_t new_count) const;
    // The edits of set_grid_size, one column or cue at a time.
    void apply_grid_size(std::uint32_t wanted_columns, std::uint32_t wanted_cues);
    // One edit of edit_grid_structure; false when refused. Throws for a
    // position outside the grid.
    bool apply_structure_edit(std::uint64_t position, bool insert, bool cue, bool column);

    kvn_playlist* owner;
    std::vector<std::vector<std::shared_ptr<kvn_playlistitem>>> columns;
    std::vector<std::unique_ptr<kvn_playlistcuecomment>> cue_comments;
    std::int32_t cue_pointer = 0;
    bool scroll_to_cue_pointer = false;
    std::map<std::int32_t, kvn_playlistitem_ref_set> running_items;
    std::set<wxString> fired_timecodes;
    std::vector<kvn_wptr<kvn_playlistitem>> selection;  // in the order of selecting
    kvn_wptr<kvn_playlistitem> last_selected;
    std::uint64_t menu_position = 0;
    TiXmlElement copy_buffer{"root"};
    std::uint64_t copy_origin = 0;
    std::pair<std::int32_t, std::int32_t> drop_offset{0, 0};
    // A "kvn_widget" drag hovered a cell and the playlist is held.
    bool drag_over_grid = false;
    // When the settings' tooltip delay was read (once).
    std::optional<double> tooltip_delay_ms;
    // The cell a "kvn_widget" drag hovers, outlined when next drawn.
    kvn_wptr<kvn_playlistitem> drop_hover_cell;
    // The cells drawn in the last frame, whose rectangles the next clears.
    std::vector<kvn_wptr<kvn_playlistitem>> drawn_cells;
    // The cue played last as drawn: its top line, its band's foot and the
    // right end of its drawn cells.
    std::optional<std::array<float, 3>> played_band;
    kvn_imgui_hover_timer label_hover;
    kvn_imgui_hover_timer tooltip_hover;
};
