// A cue grid's cut, copy and paste of cells.
#include <algorithm>
#include <exception>
#include <utility>

#include <wx/intl.h>

#include "foundation/desktop/kvn_modal_dialogs.h"
#include "foundation/report/kvn_report.h"
#include "playlist/grid/kvn_playlistcontainer.h"
#include "playlist/kvn_playlist.h"
#include "playlist/kvn_playlist_services.h"
#include "widgets/undo/undo_suspend_scope.h"

namespace {
// The column and cue a cell element was copied from (0 when missing).
std::pair<std::int64_t, std::int64_t> stored_place(const TiXmlElement& cell) {
    // A missing attribute leaves its variable untouched, so the zeros set here are the fallback.
    int column = 0;
    int cue = 0;
    cell.QueryIntAttribute("PreviousPosCol", &column);
    cell.QueryIntAttribute("PreviousPosCue", &cue);
    return {column, cue};
}

// The packed offset's column and cue as the signed numbers they stand for.
std::pair<std::int64_t, std::int64_t> signed_offset(std::uint64_t offset) {
    // An offset packed by unsigned subtraction wraps below zero; the cast turns a column of
    // 0xFFFFFFFE back into -2.
    return {static_cast<std::int32_t>(kvn_position_column(offset)),
            static_cast<std::int32_t>(kvn_position_cue(offset))};
}
}  // namespace

void kvn_playlistcontainer::copy_selection_to_xml(TiXmlElement& element, bool clear_after) {
    for (kvn_playlistitem* cell : selected_cells()) {
        // Read before the cell is replaced, since it names the slot to clear.
        const std::uint64_t position = cell->get_position();
        cell->store_xml(&element);
        if (clear_after) replace_cell(position, 0);
    }
}

bool kvn_playlistcontainer::check_paste_fits(const TiXmlElement& element, std::uint64_t offset) const {
    const auto [column_offset, cue_offset] = signed_offset(offset);
    for (const TiXmlElement* cell = element.FirstChildElement(); cell; cell = cell->NextSiblingElement()) {
        // Elements without a Type are passed over by the paste loop too, so they must not make the
        // check fail.
        if (!cell->Attribute("Type")) continue;
        const auto [column, cue] = stored_place(*cell);
        // Signed 64-bit sums let a place left of or above the grid show as negative instead of
        // wrapping.
        const std::int64_t at_column = column + column_offset;
        const std::int64_t at_cue = cue + cue_offset;
        if (at_column < 0 || at_column >= column_count() || at_cue < 0 || at_cue >= cue_count()) return false;
    }
    return true;
}

// The target is a displacement added to each stored place, not a cell's position. The unsigned
// sums wrap to the right result: column 5 with a target column of 0xFFFFFFFE gives 3. No bounds
// are tested here, so check_paste_fits has to run first.
void kvn_playlistcontainer::paste_cells_from_xml(const TiXmlElement& element, std::uint64_t target) {
    try {
        for (const TiXmlElement* cell = element.FirstChildElement(); cell; cell = cell->NextSiblingElement()) {
            int type = 0;
            if (cell->QueryIntAttribute("Type", &type) != TIXML_SUCCESS) continue;
            const auto [column, cue] = stored_place(*cell);
            const std::uint64_t position =
                kvn_pack_position(kvn_position_column(target) + static_cast<std::uint32_t>(column),
                                  kvn_position_cue(target) + static_cast<std::uint32_t>(cue));
            const kvn_wptr<kvn_playlistitem> made = replace_cell(position, type);
            if (made) made->load_xml(cell, static_cast<std::int32_t>(owner->services().engine_time_ms()));
        }
    } catch (const std::exception&) {
        // An exception ends the loop; cells replaced before it stay in the grid.
        KVN_ERROR("PL002: Copy & Paste failed");
    }
}

bool kvn_playlistcontainer::copy() {
    const auto cells = selected_cells();
    if (cells.empty()) return false;
    // The grid's size lies beyond every valid position, so the first cell lowers both minima. They
    // are taken separately: cells at column 3, cue 5 and column 4, cue 2 give the origin 3, 2,
    // which need not be selected itself.
    std::uint32_t first_column = column_count();
    std::uint32_t first_cue = cue_count();
    for (const kvn_playlistitem* cell : cells) {
        first_column = std::min(first_column, kvn_position_column(cell->get_position()));
        first_cue = std::min(first_cue, kvn_position_cue(cell->get_position()));
    }
    copy_origin = kvn_pack_position(first_column, first_cue);
    // Emptied only now, so that copying with nothing selected keeps the earlier copy.
    copy_buffer.Clear();
    copy_selection_to_xml(copy_buffer, false);
    return true;
}

bool kvn_playlistcontainer::cut() {
    if (!copy()) return false;
    replace_selected_items(0);
    return true;
}

bool kvn_playlistcontainer::paste() {
    if (!last_selected || !can_paste()) return false;
    const std::uint64_t at = last_selected->get_position();
    // With the origin at column 3, cue 2 and the last selected cell at column 1, cue 4, the offset
    // is -2, 2.
    const std::uint64_t offset = kvn_pack_position(kvn_position_column(at) - kvn_position_column(copy_origin),
                                                   kvn_position_cue(at) - kvn_position_cue(copy_origin));
    // The whole buffer is checked before the first cell is replaced: a paste that doesn't fit
    // changes nothing.
    if (!check_paste_fits(copy_buffer, offset)) {
        const wxString message = wxGetTranslation("Can't paste or drop outside of playlist");
        KVN_ERROR(message);
        owner->services().dialogs().show_message_box(nullptr, message, wxGetTranslation("Message"), wxOK | wxCENTRE,
                                                     wxDefaultPosition);
        return false;
    }
    {
        undo_suspend_scope suspended;
        paste_cells_from_xml(copy_buffer, offset);
    }
    // Pushed after the suspending scope has ended, so that the whole paste makes one undo state.
    owner->push_undo_state(false);
    return true;
}
