// kvn_app_preload_services: the program's answers to the preload bank and
// its preload clips. The bank reaches its places through the preloads
// canvas; the preloads reach the tracks, the editor's Live Editor and tabs,
// and the bank. Every preload place is made here (kvn_preload_maker) with
// these services. The settings window lists the keystone editor's warp
// elements; a preload played onto a mapping element becomes that element's
// content. The keystone editor learns here which elements the preloads
// name, and a renamed element takes its preloads along.
//
// GUI thread only.
#pragma once
#include <vector>

#include "keystone/kvn_keystone_preload_link.h"
#include "preload/kvn_preload_maker.h"
#include "preload/kvn_preload_trigger_cells.h"
#include "preload/kvn_preloadbank_services.h"
#include "preload/kvn_preloadclip_services.h"
#include "widgets/events/kvn_shift_key_reader.h"

class kvn_clip_services;
class kvn_config;
class kvn_io_receivers;
class kvn_editor;
class kvn_keystone2element;
class kvn_keystone_wiring;
class kvn_playlist;
class kvn_playlistitem_trigger;
class kvn_preloadbank;
class kvn_preloadscanvas;
class kvn_preloadspacebase;
class kvn_track_services;
class kvn_track_wiring;
class kvn_widgetregistry;
class kvn_built_engine_objects;

class kvn_app_preload_services : public kvn_preloadbank_services,
                                 public kvn_preloadclip_services,
                                 public kvn_preload_maker,
                                 public kvn_preload_trigger_cells,
                                 public kvn_keystone_preload_link,
                                 private kvn_shift_key_reader {
public:
    // All outlive the services (built: the engine objects whose widget
    // registry answers); keystone null: no mapping elements.
    kvn_app_preload_services(kvn_config& config, kvn_track_wiring& tracks, kvn_track_services& track_services,
                             kvn_clip_services& clip_services, const kvn_built_engine_objects& built,
                             kvn_keystone_wiring* keystone = nullptr);

    // The editor, canvas and bank answered (null: none).
    void attach(kvn_editor* editor, kvn_preloadscanvas* canvas, kvn_preloadbank* bank);

    // The playlist whose Clip Trigger cells follow renumbered places (null:
    // none); it outlives its attachment.
    void attach_playlist(kvn_playlist* playlist) { playlist_ = playlist; }
    // The receivers whose timer posts "project loaded" (null: none); they
    // outlive their attachment.
    void attach_io_receivers(kvn_io_receivers* receivers) { io_receivers_ = receivers; }

    // ---- the playlist's Clip Trigger cells (no playlist: none) ----------------------
    // The active grid's live Clip Trigger cells, column by column, each from
    // its first cue on.
    std::int32_t clip_trigger_cell_count() override;
    std::int32_t preload_number(std::int32_t cell) override;
    void set_preload_number(std::int32_t cell, std::int32_t number) override;
    void push_playlist_undo_state() override;

    // ---- the bank ---------------------------------------------------------------
    std::int32_t place_count() const override;
    void grow_to(std::int32_t count) override;
    void destroy_places() override;
    kvn_wptr<kvn_address_preload> place_preload(std::int32_t place) const override;
    bool place_has_media(std::int32_t place) const override;
    void clear_place(std::int32_t place) override;
    void store_place(std::int32_t place, TiXmlElement& description) override;
    void load_place(std::int32_t place, const TiXmlElement& description, std::int32_t engine_time_ms) override;
    void load_place_media(std::int32_t place, const wxString& file, int keep) override;
    void load_place_parts(std::int32_t place, const TiXmlElement& clip, const TiXmlElement& layer, std::int32_t track,
                          std::int32_t layer_number, std::int32_t engine_time_ms) override;
    void push_undo_step() override;
    void keep_only_present_undo_states() override;
    void add_places_with_dialog(kvn_modal_dialogs& dialogs) override;
    void clear_all_places() override;
    std::vector<std::int32_t> current_tab_places() const override;
    void add_to_current_tab(std::int32_t place) override;
    void store_tabs(TiXmlElement& root) override;
    void load_tabs(const TiXmlElement& tabs) override;
    std::int32_t track_count() const override;
    std::int32_t layers_per_track() const override;
    std::int32_t active_track_index() const override;
    bool fixture_mode() const override;
    void show_preload_tab() override;
    void report_loading_issues() override;
    void post_project_loaded() override;

    // ---- the preloads -------------------------------------------------------------
    kvn_trackmanager* track_manager() override;
    kvn_layer_services& layer_services() override;
    kvn_wptr<kvn_clip> add_live_clip_from(const kvn_wptr<kvn_clip>& source) override;
    bool assign_layer_to_mapping_element(const wxString& name, const kvn_wptr<kvn_layer>& layer) override;
    // The settings window's mapping-element chooser.
    std::vector<wxString> list_warp_element_names() override;
    void show_assigned_layer_on_element(const wxString& name) override;
    void invalidate_names() override;
    bool is_preview_tab_active() override;
    bool is_playlist_tab_active() override;
    void ensure_free_place() override;
    bool import_patch(const TiXmlElement& patch, unsigned place_index) override;
    void open_media_files(const wxArrayString& names, unsigned place_index) override;
    const kvn_shift_key_reader& shift_key() override { return *this; }
    kvn_config& config() override { return config_; }
    // The built engine objects' widget registry, null while there is none.
    kvn_widgetregistry* registry() override;

    // ---- the places -----------------------------------------------------------------
    std::unique_ptr<kvn_preloadclip> make_preload(unsigned place_index) override;

    // ---- the mapping elements the preloads name ----------------------------------------
    void rename_mapping_element(const wxString& old_name, const wxString& new_name) override;
    bool names_mapping_element(const wxString& name) override;

private:
    bool is_shift_down() const override;
    // The place's preload; throws for a place outside the bank.
    kvn_preloadclip& preload_at(std::int32_t place) const;
    // The keystone editor's element of that name; null when there is none
    // (or no keystone editor).
    kvn_keystone2element* find_mapping_element(const wxString& name) const;
    // The element shows its content preload (track -1).
    static void show_preload_on(kvn_keystone2element& element);
    // The active grid's Clip Trigger cells as clip_trigger_cell_count
    // counts them; empty without a playlist.
    std::vector<kvn_playlistitem_trigger*> clip_trigger_cells() const;

    kvn_config& config_;
    kvn_track_wiring& tracks_;
    kvn_track_services& track_services_;
    kvn_clip_services& clip_services_;
    const kvn_built_engine_objects& built_;
    kvn_keystone_wiring* keystone_;
    kvn_editor* editor_ = nullptr;
    kvn_preloadscanvas* canvas_ = nullptr;
    kvn_preloadbank* bank_ = nullptr;
    kvn_playlist* playlist_ = nullptr;
    kvn_io_receivers* io_receivers_ = nullptr;
};
