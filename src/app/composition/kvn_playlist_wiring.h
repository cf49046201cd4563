// The playlist in the application: the editor makes the one playlist as
// the content of its Playlist tab (through its shell's make_playlist, from
// its constructor) and destroys it when it goes. The playlist reaches the
// engine time, and its IO Command cells feed their events to the same
// simulation of the control-input receivers as the OSC address
// "/kvn/io/simulate". Its grids publish through the OSC object after a Go,
// look up the current preload bank's media, take textures from the pool
// and remove layers through the track manager. The MIDI receiver's time
// code reaches the playlist while it exists.
//
// GUI thread only.
#pragma once
#include <memory>

#include "app/composition/kvn_app_preload_places.h"
#include "editor/kvn_editor_tab_content.h"
#include "foundation/refs/kvn_wptr.h"
#include "platform/kvn_child_reaper.h"
#include "playlist/cells/kvn_pjlink_workers.h"
#include "playlist/kvn_playlist_services.h"

class kvn_built_engine_objects;
class kvn_composition;
class kvn_config;
class kvn_iotimer;
class kvn_modal_dialogs;
class kvn_editor;
class kvn_osc_targets;
class kvn_playlist;
class kvn_preloadclip;
class kvn_preloadscanvas;
class kvn_playlist_file;

class kvn_playlist_wiring : private kvn_editor_tab_content, private kvn_playlist_services {
public:
    // The settings store, the modal dialogs, the OSC targets, the built
    // engine objects (whose widget registry the playlist enters its
    // addresses in) and the composition (when given) outlive this object.
    kvn_playlist_wiring(kvn_config& config, kvn_modal_dialogs& dialogs, kvn_osc_targets& osc_targets,
                        const kvn_built_engine_objects& built, kvn_composition* composition = nullptr);
    ~kvn_playlist_wiring() override;
    kvn_playlist_wiring(const kvn_playlist_wiring&) = delete;
    kvn_playlist_wiring& operator=(const kvn_playlist_wiring&) = delete;

    // Makes the playlist (a registered widget) and hands it to the editor's
    // Playlist tab and the remote-control addresses, and its file to the
    // editor's show parts (nothing when it exists).
    void make_editor_playlist(kvn_editor& editor);
    // Takes the playlist out of the editor and the addresses and destroys it.
    void destroy_editor_playlist(kvn_editor& editor);

    // The playlist while it exists, else null.
    kvn_playlist* playlist() const;

private:
    void draw_tab(const kvn_rect& imgui_rect) override;

    std::int64_t engine_time_ms() const override;
    void simulate_events(const std::string& events) override;
    void reset_timer_clock() override;
    double warp_speed() const override;
    std::int64_t timer_time_ms() const override;
    bool is_playlist_tab_active() const override;
    void show_playlist_tab() override;
    int rendered_frame() const override;
    void request_state_update() override;
    std::optional<std::pair<int, int>> preload_media_size(std::int32_t place) override;
    void prealloc_track_textures(const std::vector<kvn_texture_request>& requests) override;
    bool remove_layer(const kvn_wptr<kvn_layer>& layer) override;
    void run_clipboard_command(clipboard_command command) override;
    kvn_preload_place_services& preload_places() override { return preload_places_; }
    kvn_modal_dialogs& dialogs() override;
    kvn_config& config() override { return config_; }
    kvn_widgetregistry* registry() override;
    kvn_cell_script_engine* cell_scripts() override;

    // The device-command cells (kvn_playlist_wiring_devices.cpp).
    wxString make_path_relative(const wxString& path) override;
    wxString resolve_project_path(const wxString& path) override;
    void load_keystone_file(const wxString& path) override;
    kvn_io_receivers* io_receivers() override;
    kvn_osc_sender* osc_sender() override;
    kvn_pjlink_workers& pjlink_workers() override { return pjlink_workers_; }

    // The Clip Trigger cells' preloads, text clips and placements.
    kvn_wptr<kvn_clip> find_preload_clip(std::int32_t place) override;
    kvn_wptr<kvn_layer> play_preload(std::int32_t place) override;
    double preload_layer_opacity(std::int32_t place) override;
    bool set_preload_layer_placement(std::int32_t place, std::int32_t choice) override;
    void deselect_preloads() override;
    kvn_wptr<kvn_clip> open_text_clip(const wxString& text) override;
    kvn_wptr<kvn_layer> place_clip(const kvn_wptr<kvn_clip>& clip, std::int32_t track, std::int32_t layer) override;
    std::int32_t layer_count() const override;
    std::int32_t track_count() const override;
    // The master output's runtime counter and the effect manager's
    // transition effects.
    void restart_runtime_counter() override;
    wxArrayString transition_effect_names() override;

    // The Clip Trigger cells' texts and settings panel.
    std::vector<wxString> preload_names() override;
    std::int32_t preload_place_count() override;
    wxString preload_display_name(std::int32_t place) override;
    kvn_wptr<kvn_layer> preload_layer(std::int32_t place) override;
    std::optional<std::int32_t> preload_track_placement(std::int32_t place) override;
    std::optional<std::int32_t> preload_layer_placement(std::int32_t place) override;
    bool set_preload_track_placement(std::int32_t place, std::int32_t choice) override;
    std::int32_t edited_preload_place() override;
    void edit_preload_place(std::int32_t place) override;
    void draw_edited_preload() override;
    std::optional<bool> preload_preview_layer() override;
    void set_preload_preview_layer(bool on) override;
    int main_canvas_width() override;

    // The System Command, Shutdown and Load Show cells: the program
    // launcher, the main frame's pending show and its close.
    kvn_detached_process::outcome start_program(const kvn_detached_process::request& asked) override;
    void request_show_load(const wxString& path, std::int32_t auto_play_delay_ms) override;
    void post_program_close() override;
    kvn_preloadscanvas* preload_canvas() const;
    // The preload at the place, never growing the bank; null when none.
    kvn_preloadclip* find_preload(std::int32_t place) const;

    // The timer receiver, null while there is none.
    kvn_iotimer* timer() const;

    kvn_config& config_;
    kvn_modal_dialogs& dialogs_;
    kvn_osc_targets& osc_targets_;
    const kvn_built_engine_objects& built_;
    kvn_composition* composition_;
    kvn_app_preload_places preload_places_{composition_};
    kvn_editor* editor_ = nullptr;
    kvn_wptr<kvn_playlist> playlist_;
    std::unique_ptr<kvn_playlist_file> file_;
    // Joined when the wiring goes.
    kvn_pjlink_workers pjlink_workers_;
    // Reaps the programs the System Command and Shutdown cells start.
    kvn_child_reaper reaper_;
};
