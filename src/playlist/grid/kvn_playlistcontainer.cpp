/*
 * Keeps the cue grid, a list of columns with one cell per cue, and drives playback through
 * cue_pointer, the row that the next play runs. play_func() runs that row's actions, ends the rows
 * above it and moves the pointer on by one; timecode play places the pointer first and then asks
 * the playlist to play. Undo snapshots share the cells instead of copying them, so set_state() has
 * to renumber and re-mark them after it swaps the columns. The selection and running_items hold
 * further references to the same cells.
 */
#include "playlist/grid/kvn_playlistcontainer.h"

#include <algorithm>
#include <exception>

#include <wx/intl.h>
#include <wx/log.h>

#include "control/kvn_osc_reply.h"
#include "foundation/config/kvn_config.h"
#include "foundation/math/kvn_timecode_text.h"
#include "foundation/report/kvn_report.h"
#include "playlist/cells/kvn_playlistitem_factory.h"
#include "playlist/kvn_playlist.h"
#include "playlist/kvn_playlist_services.h"
#include "playlist/trigger/kvn_playlistitem_trigger_calls.h"

namespace {
constexpr const char* grid_settings = "/windows/misc/playlistgrid";

// Digits with an optional leading sign, or nothing.
bool is_number_text(const wxString& text) {
    std::size_t at = 0;
    // Empty text passes as a number, so reindex_cues() also numbers blank comments and
    // describe_cue() looks for a trigger's text in their place.
    if (!text.empty() && (text[0] == '+' || text[0] == '-')) at = 1;
    for (; at < text.size(); ++at) {
        if (text[at] < '0' || text[at] > '9') return false;
    }
    return true;
}

}  // namespace

kvn_playlistcontainer::kvn_playlistcontainer(kvn_playlist& playlist) : owner(&playlist) {
    kvn_config& config = playlist.config();
    resize(config.get_int(grid_settings, "cols", 20), config.get_int(grid_settings, "cues", 200));
}

kvn_playlistcontainer::~kvn_playlistcontainer() {
    // A grid without cells leaves the stored size alone, so the next start does not read a size of
    // zero.
    if (!columns.empty() && !columns[0].empty()) {
        kvn_config& config = owner->config();
        config.set_int(grid_settings, "cols", static_cast<int>(column_count()));
        config.set_int(grid_settings, "cues", static_cast<int>(cue_count()));
    }
    // Only this grid's own references go; cells that undo states still
    // hold stay alive.
    running_items.clear();
    selection.clear();
    last_selected = {};
    columns.clear();
    cue_comments.clear();
}

// Packs the counts, not the last position: a grid of 20 columns and 200 cues gives 20/200, which
// contains() rejects because its last cell is 19/199.
std::uint64_t kvn_playlistcontainer::get_size() const { return kvn_pack_position(column_count(), cue_count()); }

bool kvn_playlistcontainer::contains(std::uint64_t position) const {
    return kvn_position_column(position) < column_count() && kvn_position_cue(position) < cue_count();
}

std::shared_ptr<kvn_playlistitem> kvn_playlistcontainer::make_cell(std::uint64_t position, std::int32_t code) {
    return create_playlistitem(*this, code, position);
}

// Throws away the existing comment widgets with their texts and colours and starts again from "1";
// reindex_cues() is the variant that keeps worded comments.
void kvn_playlistcontainer::renumber_comments() {
    cue_comments.clear();
    for (std::uint32_t cue = 0; cue < cue_count(); ++cue) {
        cue_comments.push_back(create_cue_comment(static_cast<std::int32_t>(cue)));
    }
}

void kvn_playlistcontainer::reset_playback_state() {
    select_position(kvn_pack_position(0, 0));
    fired_timecodes.clear();
    stop_all_running();
    // Assigned directly, so unlike set_cue_pointer() this neither notifies the target widget nor
    // moves the selection. A grid with fewer than two cues has no pointer.
    cue_pointer = cue_count() >= 2 ? 0 : no_cue;
}

void kvn_playlistcontainer::fill_new_positions() {
    for (std::uint32_t column = 0; column < columns.size(); ++column) {
        for (std::uint32_t cue = 0; cue < columns[column].size(); ++cue) {
            // Only empty slots get a cell of code 0; cells already in place stay, so this can run
            // after the grid has grown.
            if (!columns[column][cue]) columns[column][cue] = make_cell(kvn_pack_position(column, cue), 0);
        }
    }
}

void kvn_playlistcontainer::renumber_positions() {
    for (std::uint32_t column = 0; column < columns.size(); ++column) {
        for (std::uint32_t cue = 0; cue < columns[column].size(); ++cue) {
            if (!columns[column][cue]) {
                KVN_ERROR("Null pointer: an empty grid position is skipped");
                continue;
            }
            // A cell carries its own position, and place_cell(), get_state() and the running list
            // rely on it, so it must agree with the slot whenever cells have moved.
            columns[column][cue]->set_position(kvn_pack_position(column, cue));
        }
    }
}

kvn_wptr<kvn_playlistitem> kvn_playlistcontainer::get_item(std::uint64_t position) const {
    if (!contains(position)) return {};
    return kvn_wptr<kvn_playlistitem>(columns[kvn_position_column(position)][kvn_position_cue(position)].get());
}

// The cell's own position picks the slot. A cell that is empty or lies outside the grid is
// ignored.
void kvn_playlistcontainer::place_cell(const std::shared_ptr<kvn_playlistitem>& cell) {
    if (!cell || !contains(cell->get_position())) return;
    const std::uint64_t position = cell->get_position();
    auto& slot = columns[kvn_position_column(position)][kvn_position_cue(position)];
    if (slot) {
        const kvn_wptr<kvn_playlistitem> old(slot.get());
        // The replaced cell may live on in an undo state, so its references would not become empty
        // by themselves; they are removed here while the slot still identifies it.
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
    // Positions are collected first, because set_new_item() and select_item() both change the
    // selection and may release the old cells.
    std::vector<std::uint64_t> positions;
    for (kvn_playlistitem* cell : selected_cells()) positions.push_back(cell->get_position());
    if (positions.empty()) return;
    for (const std::uint64_t position : positions) select_item(set_new_item(position, code));
    owner->push_undo_state(false);
}

wxString kvn_playlistcontainer::get_cue_comment(std::int32_t cue) const {
    const kvn_playlistcuecomment* comment = get_cue_comment_widget(cue);
    return comment ? comment->get_text() : wxString();
}

kvn_playlistcuecomment* kvn_playlistcontainer::get_cue_comment_widget(std::int32_t cue) const {
    if (cue < 0 || static_cast<std::size_t>(cue) >= cue_comments.size()) return nullptr;
    return cue_comments[static_cast<std::size_t>(cue)].get();
}

std::vector<wxString> kvn_playlistcontainer::get_cue_comment_texts() const {
    std::vector<wxString> texts;
    texts.reserve(cue_comments.size());
    for (const auto& comment : cue_comments) texts.push_back(comment->get_text());
    return texts;
}

std::unique_ptr<kvn_playlistcuecomment> kvn_playlistcontainer::create_cue_comment(std::int32_t cue) {
    auto comment = std::make_unique<kvn_playlistcuecomment>(*this);
    comment->set_text(wxString::Format("%d", cue + 1));
    return comment;
}

void kvn_playlistcontainer::reindex_cues() {
    for (std::size_t cue = 0; cue < cue_comments.size(); ++cue) {
        wxString text = cue_comments[cue]->get_text();
        // Dots are dropped from a copy before the test, so "3.1" counts as a number and becomes
        // "5" in the fifth row, while "Intro" stays as it is.
        text.Replace(".", "");
        if (is_number_text(text)) cue_comments[cue]->set_text(wxString::Format("%zu", cue + 1));
    }
}

std::int32_t kvn_playlistcontainer::find_cue_by_comment(const wxString& text) const {
    for (std::size_t cue = 0; cue < cue_comments.size(); ++cue) {
        // Matches the beginning of the comment with regard to case, and the first hit wins: "In"
        // finds "Intro". go_to_cue_by_comment() instead compares the whole text and ignores case.
        if (cue_comments[cue]->get_text().StartsWith(text)) return static_cast<std::int32_t>(cue);
    }
    return no_cue;
}

bool kvn_playlistcontainer::go_to_cue_by_comment(const wxString& text, bool scroll) {
    for (std::size_t cue = 0; cue < cue_comments.size(); ++cue) {
        if (cue_comments[cue]->get_text().CmpNoCase(text) == 0) {
            // The pointer lands one past the match, where play_func() leaves it after playing that
            // cue: a match in row 4 gives pointer 5.
            set_cue_pointer(static_cast<std::int32_t>(cue) + 1, scroll);
            return true;
        }
    }
    return false;
}

void kvn_playlistcontainer::comment_clicked(std::int32_t cue) {
    set_cue_pointer(cue, false);
    // Passes the member and not the argument, since set_cue_pointer() may have clamped it.
    reset_all_from(cue_pointer);
}

wxString kvn_playlistcontainer::describe_cue(std::int32_t cue) const {
    if (cue < 0 || cue >= static_cast<std::int32_t>(cue_count())) return wxGetTranslation("-");
    wxString text = get_cue_comment(cue);
    if (!is_number_text(text)) return text;
    // A comment that is only a number says little, so the first trigger cell of the row, in column
    // order, lends its text; without one the number is returned.
    for (const auto& cells : columns) {
        kvn_playlistitem& cell = *cells[static_cast<std::size_t>(cue)];
        if (as_trigger(&cell)) return cell.get_text();
    }
    return text;
}

wxString kvn_playlistcontainer::describe_cue_after_pointer() const {
    const std::int32_t next = cue_pointer + 1;
    if (next < 0 || next >= static_cast<std::int32_t>(cue_count())) return {};
    return wxString::Format("%d", next);
}

bool kvn_playlistcontainer::set_cue_pointer(std::int32_t cue, bool scroll) {
    // The count itself is a legal value and means past the last cue: with 200 cues the pointer
    // ranges over 0..200, and play_func() refuses 200.
    cue_pointer = std::clamp<std::int32_t>(cue, 0, static_cast<std::int32_t>(cue_count()));
    kvn_config& config = owner->config();
    // The selection follows the row just played. After row 4 is played the pointer is 5, so a last
    // selected cell in row 3 (5 - 2) hands over to row 4 (5 - 1) of the same column. A selection
    // anywhere else stays put.
    if (last_selected &&
        static_cast<std::int32_t>(kvn_position_cue(last_selected->get_position())) == cue_pointer - 2 &&
        config.get_bool(grid_settings, "checkbox_playlist_autofollow", true)) {
        const std::uint32_t column = kvn_position_column(last_selected->get_position());
        select_item(get_item(kvn_pack_position(column, static_cast<std::uint32_t>(cue_pointer - 1))));
    }
    // The flag is only raised here; a call without scrolling does not take back an earlier
    // request.
    if (scroll && config.get_bool(grid_settings, "checkbox_playlist_autoscroll", true)) scroll_to_cue_pointer = true;
    if (const kvn_wptr<kvn_widget> target = get_target()) {
        target->receive_notification(
            t_widget_notification{static_cast<float>(get_target_index()), 0.0f, 0.0f, cue_pointer_moved});
    }
    return true;
}

bool kvn_playlistcontainer::go_to_first_cue() {
    fired_timecodes.clear();
    stop_all_running();
    if (cue_count() >= 2) {
        cue_pointer = 0;
        return true;
    }
    cue_pointer = no_cue;
    return false;
}

bool kvn_playlistcontainer::go_to_next_cue() { return set_cue_pointer(cue_pointer + 1, true); }

bool kvn_playlistcontainer::go_to_previous_cue() {
    // Runs even when the pointer is already 0: the clamp keeps it there, but the running cells are
    // stopped all the same.
    stop_all_running();
    return set_cue_pointer(cue_pointer - 1, true);
}

bool kvn_playlistcontainer::can_go_next() const {
    if (columns.empty()) return cue_pointer < 0;
    return cue_pointer < static_cast<std::int32_t>(cue_count());
}

bool kvn_playlistcontainer::can_go_previous() const { return cue_pointer > 0; }

kvn_playlistitem_trigger_calls* kvn_playlistcontainer::as_trigger(kvn_playlistitem* cell) {
    if (!cell || cell->Type != 1) return nullptr;
    return dynamic_cast<kvn_playlistitem_trigger_calls*>(cell);
}

// Needs cue >= 1, because it reads the row before; play_func() checks that. The first trigger in
// column order that is in manual end mode and has a layer takes over the Go, and true tells
// play_func() to leave the row unplayed for now.
bool kvn_playlistcontainer::wait_for_manual_end(std::size_t cue) {
    // The mode is compared as translated text, so both sides must come from the same language.
    const wxString manual_end = wxGetTranslation("manual, end clip");
    for (auto& cells : columns) {
        kvn_playlistitem_trigger_calls* trigger = as_trigger(cells[cue - 1].get());
        if (trigger && trigger->get_clip_trigger_mode() == manual_end && trigger->get_layer()) {
            trigger->play_next_at_clip_end();
            return true;
        }
    }
    return false;
}

void kvn_playlistcontainer::run_guarded(kvn_playlistitem& cell, bool enter) {
    try {
        if (enter) {
            cell.action();
        } else {
            cell.post_action();
        }
    } catch (const std::exception& error) {
        // One failing cell is reported, with column and cue counted from 1, and the remaining
        // cells of the cue still run. Only exceptions derived from std::exception are held back.
        KVN_ERROR(wxString::Format("PL011: Cue action failed at %u/%u: %s",
                                   kvn_position_column(cell.get_position()) + 1,
                                   kvn_position_cue(cell.get_position()) + 1, wxString::FromUTF8(error.what())));
    }
}

void kvn_playlistcontainer::play_func(bool end_manual_clip) {
    const auto cues = static_cast<std::int32_t>(cue_count());
    if (cue_pointer < 0 || cue_pointer >= cues) {
        wxLogGeneric(wxLOG_Debug, "%s %d", outside_range_text, cue_pointer);
        return;
    }
    const auto cue = static_cast<std::size_t>(cue_pointer);
    if (end_manual_clip && cue > 0 && wait_for_manual_end(cue)) return;
    // Cells hold on while they act: an action may replace them.
    const auto held_columns = columns;
    for (const auto& cells : held_columns) {
        if (!cells[cue]->is_action_skipped()) run_guarded(*cells[cue], true);
        // Visits the rows above from nearest to first: for row 3 it takes 2, 1, 0, and for row 0
        // nothing, without the unsigned index wrapping into use. It comes after the column's
        // action, so an action such as Timeline Stop sees the cells above before this play ends
        // them.
        for (std::size_t earlier = cue; earlier-- > 0;) {
            if (!cells[earlier]->is_action_skipped()) run_guarded(*cells[earlier], false);
        }
    }
    // Counts from the row taken at the start, not from the member, so a pointer moved by one of
    // the actions does not decide the next row.
    set_cue_pointer(static_cast<std::int32_t>(cue) + 1, true);
    owner->services().request_state_update();
}

std::optional<std::pair<int, int>> kvn_playlistcontainer::trigger_media_size(kvn_playlistitem* cell) const {
    const kvn_playlistitem_trigger_calls* trigger = as_trigger(cell);
    if (!trigger) return std::nullopt;
    // The trigger counts preloads from 1, the service from 0.
    return owner->services().preload_media_size(trigger->get_preload_index() - 1);
}

void kvn_playlistcontainer::prepare_play_func() {
    for (auto& cells : columns) {
        for (auto& cell : cells) cell->prepare_play();
    }
    if (columns.empty()) return;
    // Frame sizes of the trigger cells' media, looked up once.
    std::vector<std::vector<std::optional<std::pair<int, int>>>> sizes(columns.size());
    for (std::size_t column = 0; column < columns.size(); ++column) {
        for (const auto& cell : columns[column]) sizes[column].push_back(trigger_media_size(cell.get()));
    }
    std::map<std::pair<int, int>, int> current;
    std::map<std::pair<int, int>, int> peak;
    for (std::size_t cue = 0; cue < cue_count(); ++cue) {
        for (std::size_t column = 0; column < columns.size(); ++column) {
            for (std::size_t earlier = cue; earlier-- > 1;) {
                if (const auto& size = sizes[column][earlier]) --current[*size];
            }
            if (const auto& size = sizes[column][cue]) {
                const int now = ++current[*size];
                peak[*size] = std::max(peak[*size], now);
            }
        }
    }
    int last_width = -1;
    for (const auto& [size, count] : peak) {
        // The map sorts by width and then height, so equal widths are neighbours and the smallest
        // height comes first; comparing with the previous width is enough.
        if (size.first == last_width) continue;  // only the smallest height of a width
        last_width = size.first;
        wxLogGeneric(wxLOG_Debug, "will create %i textures of size %i/%i", count, size.first, size.second);
        std::vector<kvn_texture_request> requests;
        for (int made = 0; made < count; ++made) {
            // Integer division comes before the multiplication: a height of 1080 gives 1096 / 16 =
            // 68, times 6 = 408. A height that is already a multiple of 16 still gains one step,
            // as 720 gives 46 and not 45.
            requests.push_back({size.first, (size.second + 16) / 16 * 6, 0x80E1, 2});
            requests.push_back({size.first, size.second, 0x8058, 2});
        }
        owner->services().prealloc_track_textures(requests);
    }
}

bool kvn_playlistcontainer::play_timecode_cues(const wxString& current, const wxString& reference) {
    // A current text that is no timecode lies below every timecode cue; a
    // reference that is none lies below them all (compare_timecode_text).
    if (!is_timecode_text(current)) return false;
    const bool from_start = !is_timecode_text(reference);
    // The greatest timecode comment between the two texts decides; of equal
    // texts the later cue.
    const wxString* latest = nullptr;
    std::int32_t latest_cue = no_cue;
    for (std::size_t cue = 0; cue < cue_comments.size(); ++cue) {
        const wxString& text = cue_comments[cue]->text_ref();
        if (!is_timecode_text(text)) continue;
        // Both ends are inclusive. With a reference of 10 s and a current time of 12 s, comments
        // at 10, 11 and 12 s all qualify, and the one at 12 s is taken.
        if ((!from_start && reference.compare(text) > 0) || current.compare(text) < 0) continue;
        if (!latest || text.compare(*latest) >= 0) {
            latest = &text;
            latest_cue = static_cast<std::int32_t>(cue);
        }
    }
    if (!latest) return false;
    // True means that a timecode cue is due, not that it was played by this call. The set keeps
    // repeated calls from playing the same cue again until go_to_first_cue() or
    // reset_playback_state() empties it.
    if (fired_timecodes.contains(*latest)) return true;
    // A copy, because latest points into a comment's text, which need not stay unchanged through
    // the calls below.
    const wxString fired = *latest;
    // A pointer one past the cue is where playing it leaves the pointer, so the cue is then only
    // recorded as fired. Otherwise the pointer has to be set before the play request, as
    // play_func() plays the row it names.
    if (cue_pointer != latest_cue + 1) {
        set_cue_pointer(latest_cue, true);
        owner->request_play();
    }
    fired_timecodes.insert(fired);
    return true;
}

void kvn_playlistcontainer::reset_all_from(std::int32_t cue) {
    for (auto& cells : columns) {
        // Each column starts with a fresh set, which is handed to its cells from the last cue up
        // to the first, so texts of one column do not affect another.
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
    running_items.clear();
    for (auto& cells : columns) {
        for (auto& cell : cells) {
            if (cell->Type != 0) cell->stop_running();
        }
    }
}

void kvn_playlistcontainer::run_selected_actions() {
    // Unlike play_func(), this does not ask is_action_skipped(), runs no post actions on other
    // rows and does not advance the pointer itself.
    for (kvn_playlistitem* cell : selected_cells()) run_guarded(*cell, true);
}

void kvn_playlistcontainer::run_selected_post_actions() {
    for (kvn_playlistitem* cell : selected_cells()) run_guarded(*cell, false);
}

std::int32_t kvn_playlistcontainer::get_remaining_time() {
    if (cue_pointer > 0) {
        for (auto& cells : columns) {
            if (static_cast<std::size_t>(cue_pointer - 1) < cells.size()) {
                // Once the pointer is past the first cue, the row just above it answers, through
                // the first column long enough to have that row; further columns are not asked.
                return cells[static_cast<std::size_t>(cue_pointer - 1)]->get_remaining_ms();
            }
        }
        return 0;
    }
    for (auto& [column, cells] : running_items) {
        if (cells.empty()) continue;
        if (kvn_playlistitem* first = cells.begin()->target()) return first->get_remaining_ms();
        // The reference no longer leads to a cell, so the whole record is dropped. The loop must
        // end at once, because clearing the map invalidates its iterators.
        running_items.clear();
        return 0;
    }
    return 0;
}

// The layer decides the direction: a cell with a layer is recorded under its column, a cell with
// an empty one is taken out. A column's entry goes with its last cell.
void kvn_playlistcontainer::set_running(const kvn_wptr<kvn_playlistitem>& cell, const kvn_wptr<kvn_layer>& layer) {
    if (!cell) return;
    const auto column = static_cast<std::int32_t>(kvn_position_column(cell->get_position()));
    if (layer) {
        running_items[column].insert(cell);
        return;
    }
    const auto entry = running_items.find(column);
    if (entry == running_items.end()) return;
    entry->second.erase(cell);
    if (entry->second.empty()) running_items.erase(entry);
}

// Returns a copy, which lets stop_column_clips() call set_running() while it loops. Asking for an
// unknown column creates an empty entry, and get_remaining_time() skips such entries.
kvn_playlistitem_ref_set kvn_playlistcontainer::get_running_items(std::int32_t column) { return running_items[column]; }

bool kvn_playlistcontainer::stop_column_clips(std::int32_t column) {
    bool removed = false;
    for (const kvn_wptr<kvn_playlistitem>& cell : get_running_items(column)) {
        kvn_playlistitem_trigger_calls* trigger = as_trigger(cell.target());
        if (!trigger) continue;
        const kvn_wptr<kvn_layer> layer = trigger->get_layer();
        if (layer && owner->services().remove_layer(layer)) {
            // Forgotten only after the track manager gave up the layer; a cell whose layer could
            // not be removed stays recorded as running.
            set_running(cell, {});
            removed = true;
        }
    }
    return removed;
}

void kvn_playlistcontainer::resolve_cue_address(const std::string& prefix,
                                                std::map<std::string, std::int32_t>& values) const {
    values[prefix + "active_cue"] = cue_pointer;
}

void kvn_playlistcontainer::osc_append_reply(kvn_osc_reply& reply) {
    // The values go out by place, without names: pointer, columns, cues. A receiver depends on
    // this order.
    reply.append_float(static_cast<float>(cue_pointer));
    reply.append_float(static_cast<float>(column_count()));
    reply.append_float(static_cast<float>(cue_count()));
}

void kvn_playlistcontainer::select_item(const kvn_wptr<kvn_playlistitem>& cell) {
    if (!cell) {
        clear_selection();
        return;
    }
    // Picking a cell that is already part of a multiple selection keeps the whole selection and
    // only makes it the last selected; any other cell replaces the selection.
    if (!is_selected(cell)) selection.clear();
    last_selected = cell;
    cell->reset_cache();
    if (!is_selected(cell)) selection.push_back(cell);
}

void kvn_playlistcontainer::toggle_selection(const kvn_wptr<kvn_playlistitem>& cell) {
    // Without a last selected cell there is nothing to extend, so this becomes a plain selection.
    // Otherwise last_selected stays as it was, whichever way the cell is toggled.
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

std::vector<kvn_playlistitem*> kvn_playlistcontainer::selected_cells() const {
    std::vector<kvn_playlistitem*> cells;
    for (const auto& cell : selection) {
        // References whose cell is gone are left out, so callers can use the pointers without a
        // null test.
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
    // Several cells of Type 6, 7 or 8 count as mixed even when they are alike: one cell of Type 6
    // gives 6, two give mixed_selection.
    if (cells.size() > 1 && (first == 6 || first == 7 || first == 8)) return mixed_selection;
    return first;
}

kvn_playlistcontainer_state kvn_playlistcontainer::get_state() {
    mark_cells_active();
    kvn_playlistcontainer_state state;
    // Copies the references, not the cells: the snapshot keeps removed cells alive, and a later
    // change inside a cell shows in the snapshot too. Comments are taken as text and colour, and
    // the selection as positions.
    state.columns = columns;
    for (const auto& comment : cue_comments) {
        state.cue_comments.push_back(comment->get_text());
        state.cue_colors.push_back(comment->row_color);
    }
    if (last_selected) state.last_selected_position = last_selected->get_position();
    for (const kvn_playlistitem* cell : selected_cells()) state.selected_positions.push_back(cell->get_position());
    return state;
}

void kvn_playlistcontainer::set_state(const kvn_playlistcontainer_state& state) {
    if (state.columns.empty() || state.columns[0].empty()) return;
    columns = state.columns;
    // Has to follow the swap, so that cells which just left the grid lose their active mark and
    // restored ones gain it.
    mark_cells_active();
    // Only grows: a comment list shorter than the snapshot's cues gets its
    // numbered comments (and the playback state is reset) first.
    resize(static_cast<std::int64_t>(state.columns.size()), static_cast<std::int64_t>(state.columns[0].size()));
    // The cells are shared, so their positions may have changed since the snapshot was taken; they
    // are set again from the slots.
    renumber_cells();
    // The comments of cues the snapshot does not have go with those cues.
    if (cue_comments.size() > cue_count()) cue_comments.resize(cue_count());
    for (std::size_t cue = 0; cue < state.cue_comments.size() && cue < cue_comments.size(); ++cue) {
        cue_comments[cue]->set_text(state.cue_comments[cue]);
        if (cue < state.cue_colors.size()) cue_comments[cue]->row_color = state.cue_colors[cue];
    }
    selection.clear();
    for (const std::uint64_t position : state.selected_positions) {
        // Positions outside the restored grid are skipped. An empty reference must not reach
        // toggle_selection(), which would clear the selection when there is no last selected cell.
        if (const kvn_wptr<kvn_playlistitem> cell = get_item(position)) toggle_selection(cell);
    }
    select_position(state.last_selected_position);
    // Unlike set_cue_pointer(), this lets no_cue stand. A pointer of 150 restored into a grid of
    // 100 cues becomes 100, past the last cue.
    cue_pointer = std::clamp<std::int32_t>(cue_pointer, no_cue, static_cast<std::int32_t>(cue_count()));
}

void kvn_playlistcontainer::mark_cells_active() {
    // Clears the mark on all registered cells first, including those held only by undo states, and
    // then sets it for the cells of this grid; in the other order the marks would be lost.
    owner->cell_registry().for_each([](kvn_playlistitem& cell) { cell.set_in_active_grid(false); });
    for (auto& cells : columns) {
        for (auto& cell : cells) cell->set_in_active_grid(true);
    }
}
