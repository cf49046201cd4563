/*
 * Holds a grid of cells as a vector of columns, each a vector with one cell per cue, and plays,
 * edits and snapshots it. Structural edits may leave null slots for a moment; fill_new_positions
 * turns them into none cells and renumber_positions then makes each cell's stored position match
 * its slot, which lookups and the selection rely on. Playing goes through play_func, which runs
 * the pointer's cue in each column and then advances the pointer. Cells are shared with the undo
 * states, so a cell taken out of the grid can live on, and the weak references in the selection
 * must be removed by hand.
 */
#include "playlist/kvn_playlistcontainer.h"

#include <algorithm>

#include "foundation/config/kvn_config.h"
#include "playlist/kvn_playlist.h"
#include "playlist/kvn_playlistitem_factory.h"

namespace {
constexpr const char* container_settings_section = "/windows/misc/playlistgrid";
}  // namespace

// Starting at one by one means columns[0] exists from the beginning, which cue_count() reads for
// the length of all columns.
kvn_playlistcontainer::kvn_playlistcontainer(kvn_playlist& playlist) : owner(&playlist) { resize(1, 1); }

kvn_playlistcontainer::~kvn_playlistcontainer() {
    // Only this grid's own references go; cells that undo states still
    // hold stay alive.
    selection.clear();
    last_selected = {};
    columns.clear();
}

std::uint64_t kvn_playlistcontainer::get_size() const { return kvn_pack_position(column_count(), cue_count()); }

bool kvn_playlistcontainer::contains(std::uint64_t position) const {
    return kvn_position_column(position) < column_count() && kvn_position_cue(position) < cue_count();
}

std::shared_ptr<kvn_playlistitem> kvn_playlistcontainer::make_cell(std::uint64_t position, std::int32_t code) {
    return create_playlistitem(*this, code, position);
}

void kvn_playlistcontainer::set_grid_size(std::uint64_t packed_size) {
    resize(static_cast<std::int32_t>(kvn_position_column(packed_size)),
           static_cast<std::int32_t>(kvn_position_cue(packed_size)));
}

void kvn_playlistcontainer::resize(std::int64_t column_total, std::int64_t cue_total) {
    // Sizes below 1 become 1, so zero or negative input still leaves a cell. The wide signed
    // parameters let such values arrive here unwrapped.
    const auto wanted_columns = static_cast<std::size_t>(std::max<std::int64_t>(1, column_total));
    const auto wanted_cues = static_cast<std::size_t>(std::max<std::int64_t>(1, cue_total));
    columns.resize(wanted_columns);
    for (auto& column : columns) column.resize(wanted_cues);
    cue_comments.resize(wanted_cues);
    // Must come before the selection is checked, so that the lookups there meet a cell in each
    // slot.
    fill_new_positions();
    // A removed cell that an undo state still holds does not expire. It is recognised by a
    // position outside the grid, or by another cell now standing at its position.
    selection.erase(std::remove_if(selection.begin(), selection.end(),
                                   [this](const kvn_wptr<kvn_playlistitem>& cell) {
                                       return !cell || !contains(cell->get_position()) ||
                                              get_item(cell->get_position()) != cell;
                                   }),
                    selection.end());
    if (last_selected && !is_selected(last_selected)) last_selected = {};
    // The pointer may rest one past the last cue: shrinking from 10 cues to 4 turns a pointer of 7
    // into 4.
    cue_pointer = std::clamp<std::int32_t>(cue_pointer, 0, static_cast<std::int32_t>(cue_count()));
}

// Touches null slots only, so callers can insert nullptr and have just those filled.
void kvn_playlistcontainer::fill_new_positions() {
    for (std::uint32_t column = 0; column < columns.size(); ++column) {
        for (std::uint32_t cue = 0; cue < columns[column].size(); ++cue) {
            if (!columns[column][cue]) columns[column][cue] = make_cell(kvn_pack_position(column, cue), 0);
        }
    }
}

// Dereferences each slot without a check, so after an insertion fill_new_positions has to run
// first.
void kvn_playlistcontainer::renumber_positions() {
    for (std::uint32_t column = 0; column < columns.size(); ++column) {
        for (std::uint32_t cue = 0; cue < columns[column].size(); ++cue) {
            columns[column][cue]->set_position(kvn_pack_position(column, cue));
        }
    }
}

// The size and the cue pointer stay as they are, and no undo state is stored; that is left to the
// caller.
void kvn_playlistcontainer::clear() {
    clear_selection();
    for (std::uint32_t column = 0; column < columns.size(); ++column) {
        for (std::uint32_t cue = 0; cue < columns[column].size(); ++cue) {
            columns[column][cue] = make_cell(kvn_pack_position(column, cue), 0);
        }
    }
    std::fill(cue_comments.begin(), cue_comments.end(), wxString());
}

kvn_wptr<kvn_playlistitem> kvn_playlistcontainer::get_item(std::uint64_t position) const {
    if (!contains(position)) return {};
    return kvn_wptr<kvn_playlistitem>(columns[kvn_position_column(position)][kvn_position_cue(position)].get());
}

void kvn_playlistcontainer::place_cell(const std::shared_ptr<kvn_playlistitem>& cell) {
    if (!cell || !contains(cell->get_position())) return;
    const std::uint64_t position = cell->get_position();
    auto& slot = columns[kvn_position_column(position)][kvn_position_cue(position)];
    // The old cell may survive in an undo state, so its weak references would stay live. They are
    // dropped here, before the slot is overwritten.
    if (slot) {
        const kvn_wptr<kvn_playlistitem> old(slot.get());
        std::erase(selection, old);
        if (last_selected == old) last_selected = {};
    }
    slot = cell;
}

kvn_wptr<kvn_playlistitem> kvn_playlistcontainer::set_new_item(std::uint64_t position, std::int32_t code) {
    if (!contains(position)) return {};
    place_cell(make_cell(position, code));
    return get_item(position);
}

kvn_wptr<kvn_playlistitem> kvn_playlistcontainer::replace_cell(std::uint64_t position, std::int32_t code) {
    if (!contains(position)) return {};
    owner->push_undo_state(false);
    kvn_wptr<kvn_playlistitem> made = set_new_item(position, code);
    select_item(made);
    return made;
}

void kvn_playlistcontainer::replace_selected_items(std::int32_t code) {
    // Positions are collected first, because placing a new cell takes the old one out of the
    // selection and may destroy it.
    std::vector<std::uint64_t> positions;
    for (kvn_playlistitem* cell : selected_cells()) positions.push_back(cell->get_position());
    if (positions.empty()) return;
    // Each new cell is not yet selected, so select_item clears the others. After replacing three
    // cells, just the third new one is selected and is also the last selected.
    for (const std::uint64_t position : positions) select_item(set_new_item(position, code));
    owner->push_undo_state(false);
}

// column takes precedence over cue; with both false a single cell is edited. A position outside
// the grid changes nothing and stores no undo state.
void kvn_playlistcontainer::edit_grid_structure(std::uint64_t position, bool insert, bool cue, bool column) {
    if (!contains(position)) return;
    const std::uint32_t at_column = kvn_position_column(position);
    const std::uint32_t at_cue = kvn_position_cue(position);
    clear_selection();
    if (column) {
        if (insert) {
            // The new column is made of null slots as long as the other columns, keeping the grid
            // rectangular.
            columns.insert(columns.begin() + at_column, std::vector<std::shared_ptr<kvn_playlistitem>>(cue_count()));
        } else if (columns.size() > 1) {
            columns.erase(columns.begin() + at_column);
        }
    } else if (cue) {
        // A cue runs across all columns, so each is changed at the same index, and the comments
        // below follow to stay aligned. The last remaining cue is not removed.
        for (auto& cells : columns) {
            if (insert) {
                cells.insert(cells.begin() + at_cue, nullptr);
            } else if (cells.size() > 1) {
                cells.erase(cells.begin() + at_cue);
            }
        }
        if (insert) {
            cue_comments.insert(cue_comments.begin() + at_cue, wxString());
        } else if (cue_comments.size() > 1) {
            cue_comments.erase(cue_comments.begin() + at_cue);
        }
    } else {
        // One cell: the cells below it in its column move down or up; the
        // column keeps its length.
        auto& cells = columns[at_column];
        // With A B C D in the column, inserting at 1 gives A, new, B, C and D drops out. Removing
        // at 1 gives A, C, D, new.
        if (insert) {
            cells.insert(cells.begin() + at_cue, nullptr);
            cells.pop_back();
        } else {
            cells.erase(cells.begin() + at_cue);
            cells.push_back(nullptr);
        }
    }
    // Filling comes first, since renumbering needs a cell in each slot. The undo state is stored
    // last and so sees the finished grid.
    fill_new_positions();
    renumber_positions();
    owner->push_undo_state(false);
}

wxString kvn_playlistcontainer::get_cue_comment(std::int32_t cue) const {
    if (cue < 0 || static_cast<std::size_t>(cue) >= cue_comments.size()) return {};
    return cue_comments[static_cast<std::size_t>(cue)];
}

void kvn_playlistcontainer::set_cue_pointer(std::int32_t cue, bool scroll) {
    cue_pointer = std::clamp<std::int32_t>(cue, 0, static_cast<std::int32_t>(cue_count()));
    kvn_config_ref config;
    // Example: playing cue 4 calls this with 5. A last selected cell on cue 3 equals 5 - 2, so the
    // selection moves to cue 4 in the same column. The signed comparison keeps a pointer of 0 or 1
    // from matching, since no cue is negative.
    if (last_selected &&
        static_cast<std::int64_t>(kvn_position_cue(last_selected->get_position())) == cue_pointer - 2 &&
        config->get_bool(container_settings_section, "checkbox_playlist_autofollow", true)) {
        const std::uint32_t column = kvn_position_column(last_selected->get_position());
        select_position(kvn_pack_position(column, static_cast<std::uint32_t>(cue_pointer - 1)));
    }
    if (scroll && config->get_bool(container_settings_section, "checkbox_playlist_autoscroll", true))
        scroll_to_cue_pointer = true;
}

// Sets the pointer directly rather than through set_cue_pointer, so neither autofollow nor
// autoscroll takes part.
bool kvn_playlistcontainer::go_to_first_cue() {
    stop_all_running();
    if (cue_count() >= 2) {
        cue_pointer = 0;
        return true;
    }
    cue_pointer = no_cue;
    return false;
}

void kvn_playlistcontainer::play_func(bool /*end_manual_clip*/) {
    const auto cues = static_cast<std::int32_t>(cue_count());
    // The pointer may legally stand one past the last cue, as it does after the last cue was
    // played. Playing from there is logged and does nothing.
    if (cues > 0 && (cue_pointer < 0 || cue_pointer >= cues)) {
        wxLogDebug("warn, jump outside playlist range %d", cue_pointer);
        return;
    }
    const auto cue = static_cast<std::size_t>(cue_pointer);
    for (auto& cells : columns) {
        // Cells hold on while they act: an action may replace them.
        const std::vector<std::shared_ptr<kvn_playlistitem>> held(cells.begin(), cells.end());
        if (!held[cue]->is_action_skipped()) held[cue]->action();
        // The test reads the value before the decrement, so cue 3 visits 2, 1, 0 and cue 0 visits
        // nothing, without an unsigned index ever being used below zero.
        for (std::size_t earlier = cue; earlier-- > 0;) {
            if (!held[earlier]->is_action_skipped()) held[earlier]->post_action();
        }
    }
    // Reads cue_pointer again instead of the saved cue, so if an action moved the pointer, the
    // step counts from its new place.
    set_cue_pointer(cue_pointer + 1, true);
}

void kvn_playlistcontainer::prepare_play_func() {
    for (auto& cells : columns) {
        for (auto& cell : cells) cell->prepare_play();
    }
}

// Each cell gets the call, also those before cue; what cue means for it is decided in
// reset_runtime. The cells of a column are visited from the last cue upwards with one set of
// texts, which starts empty for each column.
void kvn_playlistcontainer::reset_all_from(std::int32_t cue) {
    for (auto& cells : columns) {
        std::set<wxString> column_texts;
        for (auto it = cells.rbegin(); it != cells.rend(); ++it) (*it)->reset_runtime(cue, column_texts);
    }
}

void kvn_playlistcontainer::set_paused(bool paused) {
    for (auto& cells : columns) {
        for (auto& cell : cells) cell->set_paused(paused);
    }
}

void kvn_playlistcontainer::stop_all_running() {
    for (auto& cells : columns) {
        for (auto& cell : cells) {
            if (cell->Type != 0) cell->stop_running();
        }
    }
}

void kvn_playlistcontainer::run_selected_actions() {
    for (kvn_playlistitem* cell : selected_cells()) cell->action();
}

void kvn_playlistcontainer::run_selected_post_actions() {
    for (kvn_playlistitem* cell : selected_cells()) cell->post_action();
}

std::int32_t kvn_playlistcontainer::get_remaining_time() const {
    // With the pointer at 5 this looks up column 0, cue 4. With 0 the unsigned cast wraps to a
    // huge cue, which get_item answers with an empty reference.
    kvn_wptr<kvn_playlistitem> last = get_item(kvn_pack_position(0, static_cast<std::uint32_t>(cue_pointer - 1)));
    if (cue_pointer < 1 || !last) return 0;
    return last->get_remaining_ms();
}

void kvn_playlistcontainer::select_item(const kvn_wptr<kvn_playlistitem>& cell) {
    if (!cell) {
        clear_selection();
        return;
    }
    // Picking a cell that is already selected keeps the whole group and just makes it the last
    // selected; any other cell replaces the group.
    if (!is_selected(cell)) selection.clear();
    last_selected = cell;
    cell->reset_cache();
    if (!is_selected(cell)) selection.push_back(cell);
}

void kvn_playlistcontainer::toggle_selection(const kvn_wptr<kvn_playlistitem>& cell) {
    // Without a last selected cell there is no group to extend, so this acts as a plain selection.
    // Otherwise last_selected is left unchanged, whether the cell is added or taken out.
    if (!last_selected) {
        select_item(cell);
        return;
    }
    if (is_selected(cell)) {
        std::erase(selection, cell);
    } else if (cell) {
        selection.push_back(cell);
    }
}

void kvn_playlistcontainer::clear_selection() {
    selection.clear();
    last_selected = {};
}

bool kvn_playlistcontainer::is_selected(const kvn_wptr<kvn_playlistitem>& cell) const {
    return cell && std::find(selection.begin(), selection.end(), cell) != selection.end();
}

// The result follows the order of selecting, and references whose cell is gone are left out. The
// pointers do not own the cells.
std::vector<kvn_playlistitem*> kvn_playlistcontainer::selected_cells() const {
    std::vector<kvn_playlistitem*> cells;
    for (const auto& cell : selection) {
        if (cell) cells.push_back(cell.target());
    }
    return cells;
}

std::int32_t kvn_playlistcontainer::get_selection_type() const {
    const auto cells = selected_cells();
    if (cells.empty()) return empty_selection;
    const std::int32_t first = cells.front()->Type;
    for (const kvn_playlistitem* cell : cells) {
        if (cell->Type != first) return mixed_selection;
    }
    // Types 6, 7 and 8 count as a single type just when alone: two cells of type 7 give
    // mixed_selection, while two of type 1 give 1.
    if (cells.size() > 1 && (first == 6 || first == 7 || first == 8)) return mixed_selection;
    return first;
}

kvn_playlistcontainer_state kvn_playlistcontainer::get_state() {
    mark_cells_active();
    // The state receives shared references, not copies of the cells, so later changes inside a
    // cell show in the snapshot too.
    return {columns, cue_comments};
}

void kvn_playlistcontainer::set_state(const kvn_playlistcontainer_state& state) {
    // A state without cells is ignored, which preserves the rule that the grid has at least one
    // cell.
    if (state.columns.empty() || state.columns[0].empty()) return;
    clear_selection();
    columns = state.columns;
    cue_comments = state.cue_comments;
    cue_comments.resize(cue_count());
    // A cell stores one position but may be shared by several snapshots, so it can carry the place
    // it had in another one until it is renumbered.
    renumber_positions();
    cue_pointer = std::clamp<std::int32_t>(cue_pointer, 0, static_cast<std::int32_t>(cue_count()));
    mark_cells_active();
}

void kvn_playlistcontainer::mark_cells_active() {
    // Clears the mark on all registered cells first, including those held just by undo states,
    // then sets it on the cells of this grid. The reverse order would leave none marked.
    owner->cell_registry().for_each([](kvn_playlistitem& cell) { cell.set_in_active_grid(false); });
    for (auto& cells : columns) {
        for (auto& cell : cells) cell->set_in_active_grid(true);
    }
}
