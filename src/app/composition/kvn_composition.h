// kvn_composition: the one place that knows every subsystem. The toolkit
// application owns it; install_subsystems fills the engine slots and the
// output-window calls in start-up order before the application starts.
// It owns the wirings that make the engine objects (tracks, master output,
// set, editor and status field, the built objects, media cache, OSC) and
// the services they are made with. It answers the shell
// (kvn_shell_services), the show load (kvn_show_model) and the show loader
// (kvn_show_load_targets) with the objects the engine slots made, and the
// editor and the status field through its editor shell
// (kvn_app_editor_shell); a call whose object does not exist (yet) does
// nothing.
//
// GUI thread only.
#pragma once
#include "app/composition/kvn_app_clip_services.h"
#include "app/composition/kvn_app_editor_shell.h"
#include "app/composition/kvn_app_route_services.h"
#include "app/composition/kvn_app_track_services.h"
#include "app/composition/kvn_audioanalyzer_wiring.h"
#include "app/composition/kvn_context_config_install.h"
#include "app/composition/kvn_context_undo_install.h"
#include "app/composition/kvn_dmx_composition.h"
#include "app/composition/kvn_editor_engine_slots.h"
#include "app/composition/kvn_filebrowser_wiring.h"
#include "app/composition/kvn_io_composition.h"
#include "app/composition/kvn_keystone_wiring.h"
#include "app/composition/kvn_master_output_wiring.h"
#include "app/composition/kvn_media_cache_composition.h"
#include "app/composition/kvn_osc_composition.h"
#include "app/composition/kvn_playlist_wiring.h"
#include "app/composition/kvn_preload_wiring.h"
#include "app/composition/kvn_script_composition.h"
#include "app/composition/kvn_set_wiring.h"
#include "app/composition/kvn_track_wiring.h"
#include "app/kvn_app_render_size.h"
#include "app/kvn_built_engine_objects.h"
#include "app/kvn_engine_objects.h"
#include "app/kvn_shell_services.h"
#include "audio/kvn_audiomanager.h"
#include "dialogs/kvn_js_console_host.h"
#include "dialogs/kvn_js_console_service.h"
#include "foundation/config/kvn_config.h"
#include "imgui/items/kvn_imgui_wire_handle_drawer.h"
#include "showfile/kvn_show_load_targets.h"
#include "showfile/kvn_show_model.h"
#include "widgets/undo/kvn_undo_history.h"

class kvnApp;
class kvn_modal_dialogs;
class kvn_editor;
class kvn_effect_library;
class kvn_effectmanager;
class kvn_effect_renderer;
class kvn_layermanager;
class kvn_linksunten;
class kvn_render;
class kvn_set;
class kvn_tcpgeneric_input;
class kvn_trackmanager;

class kvn_composition : public kvn_shell_services,
                        public kvn_show_model,
                        public kvn_show_load_targets,
                        public kvn_js_console_host {
public:
    // Fills the OSC engine slot.
    kvn_composition();
    ~kvn_composition() override;
    kvn_composition(const kvn_composition&) = delete;
    kvn_composition& operator=(const kvn_composition&) = delete;

    // The application the subsystems ask for the title, the log window, the
    // last error text and the render size (before install_subsystems; null
    // takes it back). Without it those calls do nothing.
    void attach(kvnApp* app);

    // Once per process, before kvnApp::on_init.
    void install_subsystems();
    // The program's engine slots in a table: the media cache, the tracks,
    // the master output and the built objects (heap cache, configuration,
    // overlay text, effect renderer, clip sync reference, widget registry,
    // skin atlas). install_engine_objects fills the composition's own.
    void install_engine_objects_into(kvn_engine_objects& objects);

    kvn_engine_objects& engine_objects() override { return engine_objects_; }
    void install_engine_objects() override;
    kvn_show_load_outcome load_show(const wxString& name, kvn_show_load_origin origin) override;
    // The editor's playlist while it exists.
    kvn_wptr<kvn_widget> playlist() const override;
    void add_media_files(const wxArrayString& files, const wxPoint& gl_point) override;
    void draw_kiosk_overlay() override;
    void process_osc() override;
    void update_media_cache() override;
    void process_io_receivers() override;
    void store_editor_settings() override;
    kvn_layout_memory& layout_memory() override;

    void clear_last_error_text() override;
    void clear_set() override;
    // Every track's layers are released and the Live Editor's clips go.
    void clear_tracks_and_live_clips() override;
    void flag_composition_shader() override;
    // The effect manager scans the effects folder again (nothing without one).
    void rescan_effects() override;
    void run_shader_settings(wxWindow* parent, kvn_modal_dialogs& dialogs) override;
    wxString screenshot_directory() const override;
    void set_screenshot_directory(const wxString& directory) override;
    void request_screenshot() override;
    kvn_globalmediacache* media_cache() const override;
    void run_io_settings(wxWindow* parent, kvn_modal_dialogs& dialogs) override;
    void show_js_console(bool show) override;
    // The script console's parent: the application's main frame.
    wxWindow* console_parent() override;
    void run_windows_settings(wxWindow* parent, kvn_modal_dialogs& dialogs, const wxRect& main_window) override;
    // Text of input events separated by ',', simulated as the program's own
    // (a kiosk entry's command).
    void simulate_program_events(const std::string& text);

    void load_set_file(const wxString& name) override;
    bool load_show_file(const wxString& name) override;
    void load_show_part_file(kvn_show_part part, const wxString& name) override;
    void report_loading_issues(bool with_box) override;

    kvn_osc_composition& osc_composition() { return osc_; }
    kvn_io_composition& io_composition() { return io_; }
    kvn_script_composition& script_composition() { return script_; }
    // The program's script console.
    kvn_js_console_service& js_console() { return js_console_; }
    kvn_dmx_composition& dmx_composition() { return dmx_; }
    kvn_media_cache_composition& media_composition() { return media_; }
    kvn_app_editor_shell& editor_shell() { return editor_shell_; }
    kvn_app_clip_services_impl& clip_services() { return clip_services_; }
    kvn_app_track_services_impl& track_services() { return track_services_; }
    kvn_app_render_size& render_size() { return render_size_; }
    kvn_track_wiring& tracks() { return tracks_; }
    kvn_master_output_wiring& master_output_wiring() { return master_output_; }
    kvn_set_wiring& set_wiring() { return set_; }
    kvn_playlist_wiring& playlist_wiring() { return playlist_; }
    kvn_keystone_wiring& keystone_wiring() { return keystone_; }
    kvn_preload_wiring& preload_wiring() { return preloads_; }
    kvn_editor_engine_slots& editor_slots() { return editor_slots_; }
    kvn_audiomanager& audio_manager() { return *audio_; }
    // The TCP text input, null while there is none.
    kvn_tcpgeneric_input* tcp_text_input() const { return tcp_.get(); }

    // The engine objects while they exist, else null.
    kvn_trackmanager* track_manager() const { return tracks_.track_manager(); }
    kvn_layermanager* layer_manager() const { return tracks_.layer_manager(); }
    kvn_render* master_output() const override { return master_output_.master_output(); }
    kvn_set* set() const override { return set_.set(); }
    kvn_editor* editor() const override { return editor_slots_.editor(); }
    kvn_iotimer* timer_receiver() const override { return io_.timer(); }
    kvn_linksunten* status_field() const { return editor_slots_.status_field(); }
    kvn_effect_renderer* effect_renderer() const { return built_.effect_renderer(); }
    kvn_effect_library* effect_library() const { return built_.effect_library(); }
    kvn_effectmanager* effect_manager() const { return built_.effect_manager(); }
    kvn_widgetregistry* widget_registry() const override { return built_.widget_registry(); }
    // The engine objects the program holds itself (their slots make the
    // widget registry the wirings hand out).
    kvn_built_engine_objects& built_objects() { return built_; }
    // The program's undo history, which outlives every object made here.
    kvn_undo_history& undo_history() { return undo_history_; }
    // The program's settings store, which outlives every object made here.
    kvn_config& config() override { return config_; }
    // The program's modal dialogs (the installed ones, else the toolkit's).
    kvn_modal_dialogs& modal_dialogs() { return dialogs_; }

private:
    // True while the editor shows its live editor's tab.
    bool live_editor_shown() const;

    kvnApp* app_ = nullptr;
    // The program's settings store (config.xml of the user's configuration
    // folder), which the objects below are handed; it outlives them.
    kvn_config config_{kvn_config::user_file_path()};
    // The context's settings store slot holds the store from before the
    // members below are made until after they are gone (widgets made from a
    // file read their settings through it, the last ones as built_ goes).
    kvn_context_config_install config_in_context_{config_};
    // The program's undo history, in the context's slot for as long (widgets
    // made from a file record their changes through it).
    kvn_undo_history undo_history_;
    kvn_context_undo_install undo_in_context_{undo_history_};
    // The application's render size (0 x 0 until one is attached), which
    // the layers, tracks, master output and effect renderer read.
    kvn_app_render_size render_size_;
    // The table outlives the objects whose slots it holds.
    kvn_engine_objects engine_objects_;
    // The program's modal dialogs, which the objects below ask the user with.
    kvn_modal_dialogs& dialogs_;
    kvn_app_editor_shell editor_shell_{dialogs_, undo_history_, this};
    kvn_app_clip_services_impl clip_services_{config_, this};
    kvn_app_track_services_impl track_services_{config_, this};
    // The wirings below are handed built_ (made after them) for its widget
    // registry, which they ask for only once its slot has made it.
    kvn_track_wiring tracks_{track_services_, built_};
    kvn_master_output_wiring master_output_{config_, tracks_, built_, render_size_};
    kvn_filebrowser_wiring filebrowser_{*this};
    kvn_set_wiring set_{config_, dialogs_, tracks_, master_output_, built_};
    kvn_keystone_wiring keystone_{config_, dialogs_, tracks_, master_output_, render_size_, built_};
    kvn_preload_wiring preloads_{config_, dialogs_, tracks_, track_services_, clip_services_, built_, &keystone_};
    kvn_editor_engine_slots editor_slots_;
    // The widget registry deletes its top-layer widgets when it goes: the
    // wirings and services above still answer them then.
    kvn_built_engine_objects built_{config_, dialogs_, render_size_, [this] { return master_output(); }};
    // The audio output: the movie media's sound goes to it, so it outlives
    // the media cache; its engine slot opens and closes the stream.
    std::shared_ptr<kvn_audiomanager> audio_ = std::make_shared<kvn_audiomanager>(config_);
    kvn_media_cache_composition media_{config_, dialogs_, built_, audio_};
    // The script console, made over the main frame on first use; the
    // scripts and the receivers print into it, so it outlives them.
    kvn_js_console_service js_console_{*this};
    // The script engine, which the receivers' mapping lines and the
    // playlist's script cells run in; it outlives them.
    kvn_script_composition script_{config_, *this};
    // The OSC object hands simulated events to the receivers: they outlive it.
    kvn_io_composition io_{config_, dialogs_, built_, script_.engine(), js_console_};
    kvn_dmx_composition dmx_{io_.receivers()};
    // Routes between widgets read the receivers, show their wires on the
    // live editor's tab and keep favourites in the store; while it lives the
    // context's route maker makes them. Widgets' route handles are drawn by
    // the ImGui drawer in the context's slot.
    kvn_app_route_services routes_{io_.receivers(), config_, [this] { return live_editor_shown(); }};
    kvn_imgui_wire_handle_drawer wire_handles_;
    kvn_osc_composition osc_{config_, built_};
    kvn_playlist_wiring playlist_{config_, dialogs_, osc_.targets(), built_, this};
    // The audio analyzer (in its engine slot), fed by the audio manager's
    // mixer and the MIDI receiver: it does not outlive either.
    kvn_audioanalyzer_wiring analyzer_{config_, dialogs_, *audio_, editor_shell_, io_.midi_targets(), built_};
    // The TCP text input (in its engine slot); its blocks go to the OSC
    // object, which it does not outlive.
    std::unique_ptr<kvn_tcpgeneric_input> tcp_;
};
