// What is dropped on a cue grid's cells: a dragged selection of cells, a
// patch from the Set tab and media files from the file browser.
#include <wx/intl.h>

#include "foundation/desktop/kvn_modal_dialogs.h"
#include "foundation/report/kvn_report.h"
#include "playlist/grid/kvn_playlistcontainer.h"
#include "playlist/kvn_playlist.h"
#include "playlist/kvn_playlist_services.h"
#include "playlist/trigger/kvn_playlistitem_trigger.h"
#include "widgets/undo/undo_group_scope.h"
#include "widgets/undo/undo_suspend_scope.h"

namespace {
// Turns three kinds of drop into grid edits. A dragged selection is copied to an XML element and
// pasted back, shifted by the distance between the dragged cell and the target. A patch element
// becomes trigger cells running right from the target, and a set of file names becomes trigger
// cells running down from it. Patch clips and files each need a free preload place, which
// set_trigger_preload ties to the new cell. The selection move and the file drop suspend undo
// while they edit and then push one state; the patch pushes a state for each clip it places.
constexpr const char* patch_element_name = "KovantaPatch_V2_0";

// A trigger cell's preload, fades and play mode for a dropped clip.
void set_trigger_preload(kvn_playlistitem* cell, std::int32_t place, std::int32_t fade_ms, bool from_patch) {
    // The cast gives null for a null cell as well as for a cell of another type, so callers can
    // pass made.target() unchecked.
    auto* trigger = dynamic_cast<kvn_playlistitem_trigger*>(cell);
    if (!trigger) return;
    // Places count from 0 and PreloadIndex from 1: place 0 is stored as 1.
    trigger->PreloadIndex = place + 1;
    if (!from_patch) return;
    trigger->FadeInTime = fade_ms;
    trigger->FadeOutTime = fade_ms;
    trigger->ClipPlayMode = wxGetTranslation("oneshot");
}
}  // namespace

// Tests each cell's landing position against the grid, so a paste is refused as a whole before
// anything has changed. The offset holds two signed distances packed as unsigned halves: -2
// columns is stored as 4294967294 and the cast to 32-bit signed turns it back into -2. The sums
// are 64-bit, so a landing left of or above the grid shows up as a negative number instead of
// wrapping round.
bool kvn_playlistcontainer::check_paste_fits(const std::vector<kvn_playlistitem*>& cells, std::uint64_t offset) const {
    const auto column_offset = static_cast<std::int64_t>(static_cast<std::int32_t>(kvn_position_column(offset)));
    const auto cue_offset = static_cast<std::int64_t>(static_cast<std::int32_t>(kvn_position_cue(offset)));
    for (const kvn_playlistitem* cell : cells) {
        const std::int64_t column = kvn_position_column(cell->get_position()) + column_offset;
        const std::int64_t cue = kvn_position_cue(cell->get_position()) + cue_offset;
        if (column < 0 || column >= column_count() || cue < 0 || cue >= cue_count()) return false;
    }
    return true;
}

void kvn_playlistcontainer::show_outside_message() {
    const wxString message = wxGetTranslation("Can't paste or drop outside of playlist");
    KVN_INFO(message);
    owner->services().dialogs().show_message_box(nullptr, message, wxGetTranslation("Message"), wxOK | wxCENTRE,
                                                 wxDefaultPosition);
}

// Moves or copies the selected cells by the distance from dragged to target. With dragged at
// column 3, cue 5 and target at column 1, cue 6, the offset is -2 columns and +1 cue, and each
// selected cell shifts by that much. Nothing happens when a lone cell of type 0 is dragged, the
// type clear() fills the grid with, or when the dragged cell is not part of the selection.
void kvn_playlistcontainer::move_selection_onto(kvn_playlistitem& dragged, kvn_playlistitem& target, bool copy_cells) {
    const kvn_wptr<kvn_playlistitem> dragged_ref(&dragged);
    const std::vector<kvn_playlistitem*> cells = selected_cells();
    if ((cells.size() == 1 && dragged.Type == 0) || !is_selected(dragged_ref)) return;
    const auto column_offset = static_cast<std::int32_t>(kvn_position_column(target.get_position())) -
                               static_cast<std::int32_t>(kvn_position_column(dragged.get_position()));
    const auto cue_offset = static_cast<std::int32_t>(kvn_position_cue(target.get_position())) -
                            static_cast<std::int32_t>(kvn_position_cue(dragged.get_position()));
    drop_offset = {0, 0};
    const std::uint64_t offset =
        kvn_pack_position(static_cast<std::uint32_t>(column_offset), static_cast<std::uint32_t>(cue_offset));
    if (!check_paste_fits(cells, offset)) {
        show_outside_message();
        return;
    }
    {
        undo_suspend_scope suspended;
        TiXmlElement root("root");
        std::uint64_t landing = 0;
        if (last_selected) {
            // The landing position is worked out before clear_selection, while last_selected is
            // still at hand. The unsigned sum wraps to the right value for a negative offset: 3 +
            // 4294967294 gives 1.
            const std::uint64_t at = last_selected->get_position();
            landing = kvn_pack_position(kvn_position_column(at) + static_cast<std::uint32_t>(column_offset),
                                        kvn_position_cue(at) + static_cast<std::uint32_t>(cue_offset));
        }
        copy_selection_to_xml(root, !copy_cells);
        clear_selection();
        paste_cells_from_xml(root, offset);
        select_position(landing);
    }
    // Pushed after the suspend scope has ended, so the copy, the paste and the new selection make
    // up a single undo step.
    owner->push_undo_state(false);
}

// Places the patch's clips side by side on the target's cue, the column running on from one track
// to the next. False means that the element is not a patch; true is also the answer when places
// run out or a grid position has no cell, and the clips placed until then stay. The target's
// position is read up front because the first clip replaces the cell there.
bool kvn_playlistcontainer::insert_cells_from_patch(const TiXmlElement& patch, kvn_playlistitem& target,
                                                    std::int32_t fade_in_ms) {
    if (patch.ValueStr() != patch_element_name) return false;
    kvn_preload_place_services& places = owner->services().preload_places();
    std::int32_t track = places.active_track_index();
    const std::uint32_t cue = kvn_position_cue(target.get_position());
    std::uint32_t column = kvn_position_column(target.get_position());
    bool target_present = true;
    for (const TiXmlElement* track_element = patch.FirstChildElement("Track"); track_element;
         track_element = track_element->NextSiblingElement("Track")) {
        std::int32_t layer_counter = 0;
        const TiXmlElement* clip = track_element->FirstChildElement("Clip");
        const TiXmlElement* layer = track_element->FirstChildElement("Layer");
        // Clips and layers are paired by their order within the track, so the shorter of the two
        // lists ends the track.
        for (; clip && layer && target_present;
             clip = clip->NextSiblingElement("Clip"), layer = layer->NextSiblingElement("Layer")) {
            // The grid grows a column only for a clip that needs it.
            if (column >= column_count()) resize(column + 1, cue_count());
            // A missing cell ends the import for the later tracks too: with target_present false,
            // their inner loops stop before the first clip.
            if (!get_item(kvn_pack_position(column, cue))) {
                target_present = false;
                break;
            }
            const std::int32_t place = places.find_free_place();
            if (place < 0) {
                KVN_ERROR("No free preload place for the patch's clips");
                return true;
            }
            // The three attributes are taken off a copy, since the patch itself is const and
            // belongs to the caller.
            TiXmlElement clip_copy(*clip);
            clip_copy.RemoveAttribute("transX");
            clip_copy.RemoveAttribute("transY");
            clip_copy.RemoveAttribute("scale");
            // A layer without positioninstack leaves the counter as it is, so numbering goes on in
            // steps of two: 1, 3, 5. A layer with positioninstack 4 gets number 5, and a following
            // layer without the attribute gets 7.
            layer->QueryIntAttribute("positioninstack", &layer_counter);
            const std::int32_t layer_number = layer_counter + 1;
            layer_counter += 2;
            places.load_patch_clip(place, clip_copy, *layer, track + 1, layer_number);
            const kvn_wptr<kvn_playlistitem> made =
                replace_cell(kvn_pack_position(column, cue), kvn_playlistitem_trigger::type_code);
            set_trigger_preload(made.target(), place, fade_in_ms, true);
            owner->push_undo_state(false);
            ++column;
        }
        // Each track element moves on to the next track and wraps at the end: with three tracks
        // and track 2 active, the order is 2, 0, 1. The test for a positive count keeps the modulo
        // from dividing by zero.
        const std::int32_t tracks = places.patch_track_count();
        track = tracks > 0 ? (track + 1) % tracks : 0;
    }
    return true;
}

// Gives each file a cue of its own in the target's column. The set hands the names over sorted and
// without duplicates, so the cells follow that order and not the order in which the files were
// picked. Cues missing at the bottom are appended first: a drop of 3 files on cue 2 needs 5 cues,
// so a grid of 4 gains one.
bool kvn_playlistcontainer::insert_cells_from_files(const std::set<wxString>& names, kvn_playlistitem& target) {
    undo_group_scope group(0);
    const std::uint32_t column = kvn_position_column(target.get_position());
    const std::uint32_t first_cue = kvn_position_cue(target.get_position());
    const auto needed = static_cast<std::uint64_t>(first_cue) + names.size();
    {
        undo_suspend_scope suspended;
        while (cue_count() < needed) {
            const std::uint32_t before = cue_count();
            edit_grid_structure(kvn_pack_position(0, before), true, true, false);
            // edit_grid_structure reports no failure to its caller. An unchanged count is the sign
            // of one, and without this test the loop would not end.
            if (cue_count() == before) break;
        }
        kvn_preload_place_services& places = owner->services().preload_places();
        std::uint32_t cue = first_cue;
        for (const wxString& name : names) {
            if (cue >= cue_count()) break;
            const std::int32_t place = places.assign_file_to_free_place(name);
            if (place >= 0) {
                const kvn_wptr<kvn_playlistitem> made =
                    set_new_item(kvn_pack_position(column, cue), kvn_playlistitem_trigger::type_code);
                set_trigger_preload(made.target(), place, 0, false);
            }
            // A file that gets no place still uses up its cue, which keeps the cell it had.
            ++cue;
        }
    }
    owner->push_undo_state(false);
    return true;
}
