// kvn_composition: the one place that knows every subsystem. The toolkit
// application owns it; install_subsystems fills the engine slots and the
// output-window calls in start-up order before the application starts.
// It answers the shell (kvn_shell_services), the show load (kvn_show_model)
// and the show loader (kvn_show_load_targets) with the objects the engine
// slots made, and the editor and the status field through its editor shell
// (kvn_app_editor_shell); a call whose object does not exist (yet) does
// nothing.
//
// GUI thread only.
#pragma once
#include "app/composition/kvn_app_editor_shell.h"
#include "app/composition/kvn_media_cache_composition.h"
#include "app/composition/kvn_osc_composition.h"
#include "app/kvn_built_engine_objects.h"
#include "app/kvn_engine_objects.h"
#include "app/kvn_shell_services.h"
#include "showfile/kvn_show_load_targets.h"
#include "showfile/kvn_show_model.h"

class kvnApp;

class kvn_composition : public kvn_shell_services, public kvn_show_model, public kvn_show_load_targets {
public:
    // Fills the OSC engine slot and hands the OSC object's owner to the
    // tracks' services and the media cache's owner to the clips' services;
    // the destructor takes them back.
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

    kvn_engine_objects& engine_objects() override { return engine_objects_; }
    void install_engine_objects() override;
    void render_master_output() override;
    void load_show(const wxString& name) override;
    void add_media_files(const wxArrayString& files, const wxPoint& gl_point) override;
    void draw_kiosk_overlay() override;
    void process_osc() override;
    void update_media_cache() override;
    void store_editor_settings() override;
    kvn_layout_memory& layout_memory() override;

    void clear_last_error_text() override;
    void clear_set() override;
    void flag_composition_shader() override;

    void load_set_file(const wxString& name) override;
    void load_show_file(const wxString& name) override;
    void report_loading_issues(bool with_box) override;

    kvn_osc_composition& osc_composition() { return osc_; }
    kvn_media_cache_composition& media_composition() { return media_; }
    kvn_app_editor_shell& editor_shell() { return editor_shell_; }

private:
    kvnApp* app_ = nullptr;
    // The table outlives the objects whose slots it holds.
    kvn_engine_objects engine_objects_;
    kvn_built_engine_objects built_;
    kvn_app_editor_shell editor_shell_;
    kvn_media_cache_composition media_;
    kvn_osc_composition osc_;
};

// The program's engine slots in objects: the media cache (through its
// composition media), the tracks, the master output and the built-in
// objects (built: heap cache, configuration, overlay text, effect renderer,
// clip sync reference, widget registry, skin atlas). app: the application
// whose render size the tracks, their layers, the master output and the
// effect renderer get (null: none).
void kvn_install_program_engine_objects(kvn_engine_objects& objects, kvn_built_engine_objects& built,
                                        kvn_media_cache_composition& media, kvnApp* app = nullptr);
