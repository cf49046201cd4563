/*
 * Connects the preload bank and its clips with the canvas, editor, tracks, playlist and keystone
 * elements. A place number is turned into a place by the canvas, and the place gives its preload,
 * on which the bank's calls then act. Clips made here get this object as their services, so their
 * own requests come back through it to the bank, the editor or a mapping element. Most calls do
 * nothing or give an empty answer while their target is missing, but those that go through
 * preload_at throw.
 */
#include "app/composition/kvn_app_preload_services.h"

#include "io/kvn_io_receivers.h"
#include "io/kvn_iotimer.h"

#include <tinyxml.h>

#include <algorithm>
#include <set>
#include <stdexcept>

#include "app/composition/kvn_keystone_wiring.h"
#include "app/composition/kvn_track_wiring.h"
#include "app/kvn_built_engine_objects.h"
#include "clips/layers/kvn_layer.h"
#include "clips/layers/kvn_layermanager.h"
#include "clips/tracks/kvn_track_services.h"
#include "clips/tracks/kvn_trackmanager.h"
#include "editor/kvn_editor.h"
#include "foundation/config/kvn_config.h"
#include "foundation/config/kvn_settings.h"
#include "foundation/system/kvn_shell_state.h"
#include "keystone/elements/kvn_keystone2element.h"
#include "keystone/kvn_keystone2.h"
#include "playlist/grid/kvn_playlistcontainer.h"
#include "playlist/kvn_playlist.h"
#include "playlist/trigger/kvn_playlistitem_trigger.h"
#include "preload/kvn_preloadbank.h"
#include "preload/kvn_preloadclip.h"
#include "preload/kvn_preloadscanvas.h"
#include "preload/kvn_preloadspacebase.h"
#include "preload/kvn_preloadtab.h"
#include "widgets/events/kvn_modifier_keys.h"
#include "widgets/pivots/kvn_pivot.h"

kvn_app_preload_services::kvn_app_preload_services(kvn_config& config, kvn_track_wiring& tracks,
                                                   kvn_track_services& track_services, kvn_clip_services& clip_services,
                                                   const kvn_built_engine_objects& built, kvn_keystone_wiring* keystone)
    : config_(config),
      tracks_(tracks),
      track_services_(track_services),
      clip_services_(clip_services),
      built_(built),
      keystone_(keystone) {}

// Replaces all three at once, so a caller that changes one must pass the other two again; a null
// detaches its target. The playlist and the receivers have attach calls of their own.
void kvn_app_preload_services::attach(kvn_editor* editor, kvn_preloadscanvas* canvas, kvn_preloadbank* bank) {
    editor_ = editor;
    canvas_ = canvas;
    bank_ = bank;
}

// ---- the playlist's Clip Trigger cells -------------------------------------------

std::vector<kvn_playlistitem_trigger*> kvn_app_preload_services::clip_trigger_cells() const {
    // Built anew at every call, so a cell number holds only while the grid stays as it is. With
    // triggers at column 0 cue 2 and column 1 cue 0, the first is cell 0 and the second cell 1.
    std::vector<kvn_playlistitem_trigger*> cells;
    if (!playlist_ || !playlist_->has_active_grid()) return cells;
    const kvn_playlistcontainer& grid = playlist_->active_grid();
    for (std::uint32_t column = 0; column < grid.column_count(); ++column) {
        for (std::uint32_t cue = 0; cue < grid.cue_count(); ++cue) {
            const kvn_wptr<kvn_playlistitem> item = grid.get_item(kvn_pack_position(column, cue));
            // The cast drops empty positions and items of other kinds, which therefore take up no
            // cell number.
            if (auto* trigger = dynamic_cast<kvn_playlistitem_trigger*>(item.target())) cells.push_back(trigger);
        }
    }
    return cells;
}

std::int32_t kvn_app_preload_services::clip_trigger_cell_count() {
    return static_cast<std::int32_t>(clip_trigger_cells().size());
}

// Valid cells run from 0 to clip_trigger_cell_count() - 1. Any other number reads as 0 here and is
// ignored by set_preload_number.
std::int32_t kvn_app_preload_services::preload_number(std::int32_t cell) {
    const std::vector<kvn_playlistitem_trigger*> cells = clip_trigger_cells();
    if (cell < 0 || static_cast<std::size_t>(cell) >= cells.size()) return 0;
    return cells[static_cast<std::size_t>(cell)]->PreloadIndex;
}

// Writes no undo state itself; push_playlist_undo_state is a separate call, so a caller can
// renumber many cells and record them as one step.
void kvn_app_preload_services::set_preload_number(std::int32_t cell, std::int32_t number) {
    const std::vector<kvn_playlistitem_trigger*> cells = clip_trigger_cells();
    if (cell < 0 || static_cast<std::size_t>(cell) >= cells.size()) return;
    cells[static_cast<std::size_t>(cell)]->PreloadIndex = number;
}

void kvn_app_preload_services::push_playlist_undo_state() {
    if (playlist_) playlist_->push_undo_state(false);
}

// A missing canvas yields an empty pointer, so the one test below covers both no canvas and no
// such place. It has to throw, since a reference can't stand for "none".
kvn_preloadclip& kvn_app_preload_services::preload_at(std::int32_t place) const {
    const kvn_wptr<kvn_preloadspacebase> found =
        canvas_ ? canvas_->find_place(place) : kvn_wptr<kvn_preloadspacebase>();
    if (!found) throw std::out_of_range("no such preload place");
    return found->get_preload();
}

// ---- the bank -----------------------------------------------------------------------

std::int32_t kvn_app_preload_services::place_count() const { return canvas_ ? canvas_->place_count() : 0; }

void kvn_app_preload_services::grow_to(std::int32_t count) {
    // The test for a positive count must come before the cast, which would turn -1 into 4294967295
    // places.
    if (canvas_ && count > 0) canvas_->grow_to(static_cast<unsigned>(count));
}

void kvn_app_preload_services::destroy_places() {
    if (canvas_) canvas_->destroy_places();
}

// Here a missing place is an ordinary answer, an empty pointer, where preload_at would throw.
kvn_wptr<kvn_address_preload> kvn_app_preload_services::place_preload(std::int32_t place) const {
    const kvn_wptr<kvn_preloadspacebase> found =
        canvas_ ? canvas_->find_place(place) : kvn_wptr<kvn_preloadspacebase>();
    if (!found) return {};
    return kvn_wptr<kvn_address_preload>(&found->get_preload());
}

bool kvn_app_preload_services::place_has_media(std::int32_t place) const {
    const kvn_wptr<kvn_preloadspacebase> found =
        canvas_ ? canvas_->find_place(place) : kvn_wptr<kvn_preloadspacebase>();
    return found && found->has_media();
}

// This and the store and load calls below go through preload_at, so they need an attached canvas
// and an existing place; a caller loading past the present count must call grow_to first.
void kvn_app_preload_services::clear_place(std::int32_t place) {
    kvn_preloadclip& preload = preload_at(place);
    preload.set_media(nullptr);
    preload.clear();
}

void kvn_app_preload_services::store_place(std::int32_t place, TiXmlElement& description) {
    preload_at(place).store_preload_xml(description);
}

void kvn_app_preload_services::load_place(std::int32_t place, const TiXmlElement& description,
                                          std::int32_t engine_time_ms) {
    preload_at(place).load_xml(&description, engine_time_ms);
}

void kvn_app_preload_services::load_place_media(std::int32_t place, const wxString& file, int keep) {
    // Only exactly 1 counts as keep; 0, 2 or -1 all pass false.
    preload_at(place).load_media_file(file, keep == 1);
}

void kvn_app_preload_services::load_place_parts(std::int32_t place, const TiXmlElement& clip, const TiXmlElement& layer,
                                                std::int32_t track, std::int32_t layer_number,
                                                std::int32_t engine_time_ms) {
    preload_at(place).load_xml_parts(&clip, &layer, track, layer_number, engine_time_ms);
}

void kvn_app_preload_services::push_undo_step() {
    if (canvas_) canvas_->push_undo_step();
}

// The canvas and its tabs each keep undo states of their own, so both are trimmed; trimming one
// alone would leave older states in the other.
void kvn_app_preload_services::keep_only_present_undo_states() {
    if (!canvas_) return;
    canvas_->keep_only_shown_state();
    canvas_->tabs().keep_only_shown_state();
}

std::vector<std::int32_t> kvn_app_preload_services::current_tab_places() const {
    std::vector<std::int32_t> indexes;
    if (!canvas_) return indexes;
    // Empty pointers are passed over, so the result can be shorter than the tab's list, and a
    // position in it is not a position in the tab.
    for (const kvn_wptr<kvn_preloadspacebase>& place : canvas_->get_current_tab().places)
        if (place) indexes.push_back(place->get_index());
    return indexes;
}

// An unknown place is ignored, not thrown on as in preload_at.
void kvn_app_preload_services::add_to_current_tab(std::int32_t place) {
    if (!canvas_) return;
    if (const kvn_wptr<kvn_preloadspacebase> found = canvas_->find_place(place))
        canvas_->add_to_tab(canvas_->get_current_tab(), found);
}

void kvn_app_preload_services::store_tabs(TiXmlElement& root) {
    // The element is added even without a canvas, so the root gets a "tabs" child either way.
    // InsertEndChild stores a copy, so it must come after the element is filled, and the local one
    // may then go.
    TiXmlElement tabs("tabs");
    if (canvas_) canvas_->tabs().store_tabs(tabs);
    root.InsertEndChild(tabs);
}

void kvn_app_preload_services::load_tabs(const TiXmlElement& tabs) {
    if (!canvas_) return;
    canvas_->tabs().load_tabs(tabs);
    // Pushed after the load, so the tabs' history takes in the loaded arrangement; the other way
    // round, the earlier one would still be in place.
    canvas_->tabs().push_undo_step();
}

std::int32_t kvn_app_preload_services::track_count() const {
    const kvn_trackmanager* manager = tracks_.track_manager();
    return manager ? manager->track_count() : 0;
}

// The count comes from the layer manager's class, so it is the same for every track and needs no
// track manager.
std::int32_t kvn_app_preload_services::layers_per_track() const { return kvn_layermanager::layer_count(); }

std::int32_t kvn_app_preload_services::active_track_index() const {
    const kvn_trackmanager* manager = tracks_.track_manager();
    // -1 says that there is no track manager, which keeps that case apart from track 0.
    return manager ? manager->active_track_index() : -1;
}

kvn_widgetregistry* kvn_app_preload_services::registry() { return built_.widget_registry(); }

bool kvn_app_preload_services::fixture_mode() const {
    return config_.get(kvn_settings::io_translate_active_to_fixture_mode);
}

void kvn_app_preload_services::show_preload_tab() {
    if (editor_) editor_->show_preload_tab();
}

void kvn_app_preload_services::report_loading_issues() {
    if (editor_) kvn_report_loading_issues(editor_->shell());
}

void kvn_app_preload_services::post_project_loaded() {
    kvn_iobase* found = io_receivers_ ? io_receivers_->find("timer") : nullptr;
    // The cast gives null for a null pointer too, so missing receivers, a missing timer and a
    // receiver of another kind all end here without a post.
    if (auto* timer = dynamic_cast<kvn_iotimer*>(found)) timer->post_project_loaded();
}

// ---- the preloads ---------------------------------------------------------------------

kvn_trackmanager* kvn_app_preload_services::track_manager() { return tracks_.track_manager(); }

kvn_layer_services& kvn_app_preload_services::layer_services() { return track_services_; }

kvn_wptr<kvn_clip> kvn_app_preload_services::add_live_clip_from(const kvn_wptr<kvn_clip>& source) {
    if (!editor_ || !source) return {};
    return editor_->add_live_clip_from(source, true);
}

// Looked up by name at each call and not kept, so a renamed or removed element is never reached
// through an old pointer held here.
kvn_keystone2element* kvn_app_preload_services::find_mapping_element(const wxString& name) const {
    const kvn_keystone2* keystone = keystone_ ? keystone_->keystone() : nullptr;
    return keystone ? keystone->find_element_by_name(name).target() : nullptr;
}

void kvn_app_preload_services::show_preload_on(kvn_keystone2element& element) {
    // Track -1: the element shows the preload it was handed.
    element.receive_notification(
        {static_cast<float>(kvn_keystone2element::id_track_receiver), -1.0f, 0.0f, kvn_pivot::kind_value_set});
}

// Both the layer and the element are checked before anything changes, so a false result means that
// no element was touched.
bool kvn_app_preload_services::assign_layer_to_mapping_element(const wxString& name, const kvn_wptr<kvn_layer>& layer) {
    const kvn_layer* placed = layer.target();
    if (!placed) return false;
    kvn_keystone2element* element = find_mapping_element(name);
    if (!element) return false;
    // The element shows what the layer plays through the preload the layer
    // was played from.
    element->set_content_preload(placed->get_preload());
    // Must follow set_content_preload, since the element is told to show the content it holds,
    // which would otherwise be the earlier one.
    show_preload_on(*element);
    return true;
}

std::vector<wxString> kvn_app_preload_services::list_warp_element_names() {
    const kvn_keystone2* keystone = keystone_ ? keystone_->keystone() : nullptr;
    if (!keystone) return {};
    return keystone->list_warp_element_names();
}

// Sets no content itself: the element shows the preload it already holds, such as one given by
// assign_layer_to_mapping_element. An unknown name does nothing.
void kvn_app_preload_services::show_assigned_layer_on_element(const wxString& name) {
    if (kvn_keystone2element* element = find_mapping_element(name)) show_preload_on(*element);
}

void kvn_app_preload_services::invalidate_names() {
    if (canvas_) canvas_->invalidate_names();
}

bool kvn_app_preload_services::is_preview_tab_active() { return canvas_ && canvas_->get_current_tab().get_preview(); }

bool kvn_app_preload_services::is_playlist_tab_active() {
    return editor_ && editor_->get_current_tab() == kvn_editor::playlist;
}

void kvn_app_preload_services::ensure_free_place() {
    // Called for its effect on the bank; the place number it returns is dropped.
    if (bank_) bank_->find_free_place();
}

bool kvn_app_preload_services::import_patch(const TiXmlElement& patch, unsigned place_index) {
    return bank_ && bank_->import_patch(patch, static_cast<std::int32_t>(place_index));
}

void kvn_app_preload_services::open_media_files(const wxArrayString& names, unsigned place_index) {
    if (!bank_) return;
    // The set sorts the names and drops duplicates, so b, a, a becomes a, b and the order in which
    // they were given is lost.
    std::set<wxString> files(names.begin(), names.end());
    bank_->open_media_dialog(files, static_cast<std::int32_t>(place_index));
}

// Callers get here through shift_key(), which hands out this object as the reader; the base is
// private, so they can't convert to it themselves.
bool kvn_app_preload_services::is_shift_down() const { return kvn_is_shift_down(); }

// ---- the places -------------------------------------------------------------------------

std::unique_ptr<kvn_preloadclip> kvn_app_preload_services::make_preload(unsigned place_index) {
    // The caller owns the clip. It is given a reference to these services, so they have to outlive
    // it.
    return std::make_unique<kvn_preloadclip>(clip_services_, *this, place_index);
}

void kvn_app_preload_services::add_places_with_dialog(kvn_modal_dialogs& dialogs) {
    if (canvas_) canvas_->add_places_dialog(dialogs, kvn_shell::main_frame());
}

void kvn_app_preload_services::clear_all_places() {
    if (!canvas_) return;
    canvas_->clear_all_places();
    // Comes after the clearing, so that names worked out from here on are those of the cleared
    // places.
    canvas_->invalidate_names();
}

// ---- the mapping elements the preloads name --------------------------------------------

void kvn_app_preload_services::rename_mapping_element(const wxString& old_name, const wxString& new_name) {
    if (!canvas_) return;
    // Goes through the places of the whole canvas, not just the current tab, and doesn't stop at
    // the first match, since several preloads can name one element: renaming Left to Wall turns
    // Left, Right, Left into Wall, Right, Wall.
    for (const kvn_wptr<kvn_preloadspacebase>& place : canvas_->get_places()) {
        if (!place) continue;
        kvn_preloadclip& preload = place->get_preload();
        if (preload.get_keystone_target_name() == old_name) preload.set_keystone_target_name(new_name);
    }
}

bool kvn_app_preload_services::names_mapping_element(const wxString& name) {
    if (!canvas_) return false;
    const std::vector<kvn_wptr<kvn_preloadspacebase>>& places = canvas_->get_places();
    // Stops at the first match. The pointer is tested before its preload is read, because the list
    // may hold empty places.
    return std::any_of(places.begin(), places.end(), [&name](const kvn_wptr<kvn_preloadspacebase>& place) {
        return place && place->get_preload().get_keystone_target_name() == name;
    });
}
