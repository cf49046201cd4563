// A cue grid's shape: growing, clearing, the size of the "Playlist Size"
// menu and the cell menu's inserts and removals of cells, cues and columns.
#include <algorithm>
#include <cstdlib>
#include <exception>
#include <optional>
#include <stdexcept>
#include <string>

#include <wx/log.h>

#include "foundation/report/kvn_report.h"
#include "playlist/grid/kvn_playlistcontainer.h"
#include "playlist/kvn_playlist.h"
#include "widgets/undo/undo_suspend_scope.h"

namespace {
// The leading whole number of a text as the C library reads it, when it
// begins with one.
std::optional<long> leading_number(const wxString& text) {
    const std::string narrow(text.utf8_str());
    char* end = nullptr;
    const long value = std::strtol(narrow.c_str(), &end, 10);
    // When strtol finds no number it leaves end at the start of the text, which tells "intro"
    // apart from a real "0". For "12.1" it stops at the point and gives 12.
    if (end == narrow.c_str()) return std::nullopt;
    return value;
}
}  // namespace

// Grows the grid to at least the given size and never shrinks it: a grid of 4 columns and 10 cues
// asked for 6 by 3 becomes 6 by 10. Totals below 1 count as 1. Callers that want fewer columns or
// cues have to go through edit_grid_structure.
void kvn_playlistcontainer::resize(std::int64_t column_total, std::int64_t cue_total) {
    const auto wanted_columns = static_cast<std::size_t>(std::max<std::int64_t>(1, column_total));
    const auto wanted_cues = static_cast<std::size_t>(std::max<std::int64_t>(1, cue_total));
    // The column count is tested before columns is indexed, which keeps the index in range.
    if (cue_comments.size() >= wanted_cues && columns.size() >= wanted_columns &&
        columns[wanted_columns - 1].size() >= wanted_cues) {
        return;
    }
    const std::size_t new_columns = std::max(wanted_columns, columns.size());
    // The present height is carried over from the first column, so added columns come out as tall
    // as the others and the grid stays a rectangle.
    const std::size_t new_cues = std::max(wanted_cues, columns.empty() ? std::size_t{0} : columns[0].size());
    columns.resize(new_columns);
    for (auto& column : columns) {
        // The added slots are null pointers at this point, so fill_new_positions has to come
        // before anything that reads the cells.
        if (column.size() < new_cues) column.resize(new_cues);
    }
    fill_new_positions();
    renumber_comments();
    reset_playback_state();
}

// Empties the grid without changing its shape: each position gets a fresh cell of type 0 and each
// cue comment is made anew. load_xml relies on this for a whole grid, so loading a smaller
// playlist leaves the larger size in place.
void kvn_playlistcontainer::clear() {
    clear_selection();
    // The count is saved first because the next line empties the list it comes from.
    const std::size_t comments = cue_comments.size();
    cue_comments.clear();
    for (std::size_t cue = 0; cue < comments; ++cue) {
        cue_comments.push_back(create_cue_comment(static_cast<std::int32_t>(cue)));
    }
    for (std::uint32_t column = 0; column < columns.size(); ++column) {
        for (std::uint32_t cue = 0; cue < columns[column].size(); ++cue) {
            columns[column][cue] = make_cell(kvn_pack_position(column, cue), 0);
        }
    }
}

void kvn_playlistcontainer::set_grid_size(std::uint64_t packed_size) {
    // Both halves are read as signed, so a size packed from a negative number is raised to 1
    // instead of asking for billions of columns.
    const auto asked_columns = static_cast<std::int32_t>(kvn_position_column(packed_size));
    const auto asked_cues = static_cast<std::int32_t>(kvn_position_cue(packed_size));
    const auto wanted_columns = static_cast<std::uint32_t>(std::max(1, asked_columns));
    const auto wanted_cues = static_cast<std::uint32_t>(asked_cues > 0 ? asked_cues : 1);
    if (column_count() == wanted_columns && cue_count() == wanted_cues) return;
    // One undo step for the whole change, however many edits it takes.
    {
        undo_suspend_scope suspended;
        apply_grid_size(wanted_columns, wanted_cues);
    }
    owner->push_undo_state(false);
}

// Adds or removes one column or cue at a time at the far end, so the cells that remain keep their
// positions: going from 3 to 5 columns inserts at 3 and then at 4. Each pass compares the count
// before and after, because edit_grid_structure swallows its errors; an unchanged count ends the
// whole resizing, later loops included.
void kvn_playlistcontainer::apply_grid_size(std::uint32_t wanted_columns, std::uint32_t wanted_cues) {
    while (column_count() < wanted_columns) {
        const std::uint32_t before = column_count();
        edit_grid_structure(kvn_pack_position(before, 0), true, false, true);
        if (column_count() == before) return;
    }
    while (column_count() > wanted_columns) {
        const std::uint32_t before = column_count();
        edit_grid_structure(kvn_pack_position(before - 1, 0), false, false, true);
        if (column_count() == before) return;
    }
    while (cue_count() < wanted_cues) {
        const std::uint32_t before = cue_count();
        edit_grid_structure(kvn_pack_position(0, before), true, true, false);
        if (cue_count() == before) return;
    }
    while (cue_count() > wanted_cues) {
        const std::uint32_t before = cue_count();
        edit_grid_structure(kvn_pack_position(0, before - 1), false, true, false);
        if (cue_count() == before) return;
    }
}

// Closes a structure edit that went through. Fresh cells are made with position (0, 0) and moved
// cells still carry their old one, so renumbering comes before the target is notified and before
// the undo state is pushed.
void kvn_playlistcontainer::renumber_cells() {
    renumber_positions();
    if (const kvn_wptr<kvn_widget> notified = get_target()) {
        notified->receive_notification(
            t_widget_notification{static_cast<float>(get_target_index()), 0.0f, 0.0f, cue_pointer_moved});
    }
    owner->push_undo_state(false);
}

// Picks the text for a new cue's comment from the one above it, where new_count already includes
// the new cue. A cue put in the middle below "4" becomes "4.1", and one below "4.1" becomes
// "4.1.1". At the end the leading number goes up by one, so "12.1" is followed by "13"; without a
// number the cue's own place counts, so index 5 below "intro" gives "6".
wxString kvn_playlistcontainer::inserted_cue_text(std::uint32_t at_cue, std::uint32_t new_count) const {
    if (at_cue == 0) return "1";
    // at() throws when there are fewer comments than cues, and edit_grid_structure then restores
    // the grid.
    const wxString above = cue_comments.at(at_cue - 1)->get_text();
    if (at_cue + 1 < new_count) return above + ".1";
    const std::optional<long> number = leading_number(above);
    return wxString::Format("%ld", number ? *number + 1 : static_cast<long>(at_cue) + 1);
}

// Changes the raw lists for one insert or removal. The column flag wins over the cue flag, and
// with neither set a single cell is meant. False means a refusal to remove the last column or cue,
// with nothing changed. A position outside the grid throws, possibly halfway through, so this must
// run under edit_grid_structure, which puts the old lists back and renumbers after success.
bool kvn_playlistcontainer::apply_structure_edit(std::uint64_t position, bool insert, bool cue, bool column) {
    const std::uint32_t at_column = kvn_position_column(position);
    const std::uint32_t at_cue = kvn_position_cue(position);
    const std::uint32_t cues = cue_count();
    if (column) {
        if (insert) {
            // An index equal to the size is allowed for inserts and appends; removals need an
            // existing index.
            if (at_column > columns.size()) throw std::out_of_range("column outside the grid");
            std::vector<std::shared_ptr<kvn_playlistitem>> made;
            for (std::uint32_t row = 0; row < cues; ++row) made.push_back(make_cell(kvn_pack_position(0, 0), 0));
            columns.insert(columns.begin() + at_column, std::move(made));
            return true;
        }
        if (columns.size() < 2) return false;
        if (at_column >= columns.size()) throw std::out_of_range("column outside the grid");
        columns.erase(columns.begin() + at_column);
        return true;
    }
    if (cue) {
        if (insert) {
            if (at_cue > cues) throw std::out_of_range("cue outside the grid");
            for (auto& cells : columns) cells.insert(cells.begin() + at_cue, make_cell(kvn_pack_position(0, 0), 0));
            auto comment = create_cue_comment(static_cast<std::int32_t>(at_cue));
            comment->set_text(inserted_cue_text(at_cue, cues + 1));
            cue_comments.insert(cue_comments.begin() + at_cue, std::move(comment));
            return true;
        }
        if (cues < 2) return false;
        if (at_cue >= cues) throw std::out_of_range("cue outside the grid");
        for (auto& cells : columns) cells.erase(cells.begin() + at_cue);
        // The comment list can be shorter than the columns, so the comment is erased only where
        // there is one.
        if (at_cue < cue_comments.size()) cue_comments.erase(cue_comments.begin() + at_cue);
        return true;
    }
    auto& cells = columns.at(at_column);
    if (insert) {
        // One cell: its column moves down from it and every other column
        // gets a cell at its end, so the grid grows by one cue.
        if (at_cue > cells.size()) throw std::out_of_range("cue outside the grid");
        // In a grid of 10 cues, inserting at cue 4 of one column moves its cells 4 to 9 to 5 to
        // 10, while each other column gets a fresh cell 10. All columns end up with 11 cells.
        for (std::size_t other = 0; other < columns.size(); ++other) {
            auto& target = columns[other];
            const std::size_t at = other == at_column ? at_cue : target.size();
            target.insert(target.begin() + static_cast<std::ptrdiff_t>(at), make_cell(kvn_pack_position(0, 0), 0));
        }
        cue_comments.push_back(create_cue_comment(static_cast<std::int32_t>(cue_count()) - 1));
        return true;
    }
    if (at_cue >= cells.size()) throw std::out_of_range("cue outside the grid");
    // The cells below move up by one and a fresh cell fills the end, so the column keeps its
    // height and the cue comments stay as they are.
    cells.erase(cells.begin() + at_cue);
    cells.push_back(make_cell(kvn_pack_position(0, 0), 0));
    return true;
}

// Runs one structure edit so that it takes effect completely or not at all. The outcome is not
// returned: a caller that needs it compares column_count() or cue_count() before and after. The
// selection is cleared even when the edit is refused or fails.
void kvn_playlistcontainer::edit_grid_structure(std::uint64_t position, bool insert, bool cue, bool column) {
    clear_selection();
    // What the grid was, for a failing edit to leave it so.
    const auto kept_columns = columns;
    // The copied columns share their cells with the grid, so restoring them brings back the same
    // cell objects. Comments are kept as text and colour and have to be rebuilt.
    const std::vector<wxString> kept_texts = get_cue_comment_texts();
    std::vector<kvn_color> kept_colors;
    for (const auto& comment : cue_comments) kept_colors.push_back(comment->row_color);
    try {
        // A refused edit skips the renumbering and with it the notification and the undo step.
        if (apply_structure_edit(position, insert, cue, column)) renumber_cells();
    } catch (const std::exception& error) {
        columns = kept_columns;
        cue_comments.clear();
        for (std::size_t at = 0; at < kept_texts.size(); ++at) {
            cue_comments.push_back(create_cue_comment(static_cast<std::int32_t>(at)));
            cue_comments.back()->set_text(kept_texts[at]);
            cue_comments.back()->row_color = kept_colors[at];
        }
        // The failure may have come after some cells were renumbered, so positions are set again
        // from the restored lists.
        renumber_positions();
        KVN_ERROR("S016: Cannot change playlist");
        wxLogDebug("structure edit failed: %s", error.what());
    }
}
