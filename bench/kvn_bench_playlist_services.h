// Playlist services for benchmarks: the engine clock is the shell's engine
// time (0 unless a benchmark advances it), no time warp runs, the Playlist tab is always active and every request to
// the rest of the program does nothing, except that programs are started for real; every dialog is cancelled.
#pragma once
#include <memory>

#include <wx/defs.h>

#include "foundation/config/kvn_config.h"
#include "foundation/desktop/kvn_modal_dialogs.h"
#include "foundation/system/kvn_shell_state.h"
#include "kvn_bench_cancelling_dialogs.h"
#include "platform/kvn_child_reaper.h"
#include "playlist/cells/kvn_pjlink_workers.h"
#include "playlist/kvn_playlist_services.h"
#include "widgets/kvn_app_context.h"

// No preload bank: drops on cells find no free place.
class kvn_bench_preload_places final : public kvn_preload_place_services {
public:
    std::int32_t find_free_place() override { return -1; }
    bool load_patch_clip(std::int32_t, const TiXmlElement&, const TiXmlElement&, std::int32_t, std::int32_t) override {
        return false;
    }
    std::int32_t assign_file_to_free_place(const wxString&) override { return -1; }
    std::int32_t active_track_index() const override { return 0; }
    std::int32_t patch_track_count() const override { return 2; }
};

class kvn_bench_playlist_services final : public kvn_playlist_services {
public:
    // The benchmarks' playlists record no undo states. The store fills the
    // context's settings slot for the services' life (cells read their undo
    // limit through it).
    kvn_bench_playlist_services() : replaced_store(kvn_app_context::current().install(&store)) {
        store.set_bool("/windows/misc/playlistgrid", "checkbox_playlist_undo", false);
    }
    ~kvn_bench_playlist_services() override { kvn_app_context::current().install(replaced_store); }
    kvn_bench_playlist_services(const kvn_bench_playlist_services&) = delete;
    kvn_bench_playlist_services& operator=(const kvn_bench_playlist_services&) = delete;

    std::int64_t engine_time_ms() const override { return kvn_shell::engine_time_ms(); }
    void simulate_events(const std::string&) override {}
    void reset_timer_clock() override {}
    double warp_speed() const override { return 1.0; }
    std::int64_t timer_time_ms() const override { return 0; }
    bool is_playlist_tab_active() const override { return true; }
    void show_playlist_tab() override {}
    int rendered_frame() const override { return 0; }
    void request_state_update() override {}
    std::optional<std::pair<int, int>> preload_media_size(std::int32_t) override { return std::nullopt; }
    void prealloc_track_textures(const std::vector<kvn_texture_request>&) override {}
    bool remove_layer(const kvn_wptr<kvn_layer>&) override { return false; }
    void run_clipboard_command(clipboard_command) override {}
    kvn_wptr<kvn_clip> find_preload_clip(std::int32_t) override { return {}; }
    kvn_wptr<kvn_layer> play_preload(std::int32_t) override { return {}; }
    double preload_layer_opacity(std::int32_t) override { return 1.0; }
    bool set_preload_layer_placement(std::int32_t, std::int32_t) override { return false; }
    void deselect_preloads() override {}
    kvn_wptr<kvn_clip> open_text_clip(const wxString&) override { return {}; }
    kvn_wptr<kvn_layer> place_clip(const kvn_wptr<kvn_clip>&, std::int32_t, std::int32_t) override { return {}; }
    std::int32_t layer_count() const override { return 8; }
    std::int32_t track_count() const override { return 2; }
    void restart_runtime_counter() override {}
    wxArrayString transition_effect_names() override { return {}; }
    kvn_detached_process::outcome start_program(const kvn_detached_process::request& asked) override {
        kvn_detached_process::request reaped = asked;
        reaped.reaper = &reaper;
        return kvn_detached_process::start(reaped);
    }
    kvn_child_reaper reaper;
    void request_show_load(const wxString&, std::int32_t) override {}
    void post_program_close() override {}
    kvn_cell_script_engine* cell_scripts() override { return nullptr; }
    kvn_preload_place_services& preload_places() override { return places; }
    std::vector<wxString> preload_names() override { return {}; }
    std::int32_t preload_place_count() override { return 0; }
    wxString preload_display_name(std::int32_t) override { return {}; }
    kvn_wptr<kvn_layer> preload_layer(std::int32_t) override { return {}; }
    std::optional<std::int32_t> preload_track_placement(std::int32_t) override { return std::nullopt; }
    std::optional<std::int32_t> preload_layer_placement(std::int32_t) override { return std::nullopt; }
    bool set_preload_track_placement(std::int32_t, std::int32_t) override { return false; }
    std::int32_t edited_preload_place() override { return -33; }
    void edit_preload_place(std::int32_t) override {}
    void draw_edited_preload() override {}
    std::optional<bool> preload_preview_layer() override { return std::nullopt; }
    void set_preload_preview_layer(bool) override {}
    int main_canvas_width() override { return 0; }
    kvn_modal_dialogs& dialogs() override { return modal_dialogs; }
    kvn_config& config() override { return store; }
    // The benchmark's registry (it enters the context for its life).
    kvn_widgetregistry* registry() override { return kvn_app_context::current().registry(); }
    wxString make_path_relative(const wxString& path) override { return path; }
    wxString resolve_project_path(const wxString& path) override { return path; }
    void load_keystone_file(const wxString&) override {}
    kvn_io_receivers* io_receivers() override { return nullptr; }
    kvn_osc_sender* osc_sender() override { return sender; }
    kvn_pjlink_workers& pjlink_workers() override { return *workers; }
    // What a benchmark of the device cells hands in.
    kvn_osc_sender* sender = nullptr;
    std::unique_ptr<kvn_pjlink_workers> workers = std::make_unique<kvn_pjlink_workers>();

private:
    kvn_bench_preload_places places;
    kvn_bench_cancelling_dialogs modal_dialogs;
    // config.xml of the benchmark's throw-away home, never saved.
    kvn_config store{kvn_config::user_file_path()};
    kvn_config* replaced_store;
};
