// kvn_composition: the one place that knows every subsystem. The toolkit
// application owns it; install_subsystems fills the engine slots and the
// output-window calls in start-up order before the application starts.
// It answers the shell (kvn_shell_services) and the show load
// (kvn_show_model) with the objects the engine slots made; a call whose
// object does not exist (yet) does nothing.
//
// GUI thread only.
#pragma once
#include "app/composition/kvn_osc_composition.h"
#include "app/kvn_shell_services.h"
#include "showfile/kvn_show_model.h"

class kvn_composition : public kvn_shell_services, public kvn_show_model {
public:
    // Fills the OSC engine slot and hands the OSC object's owner to the
    // tracks' services; the destructor takes both back.
    kvn_composition();
    ~kvn_composition() override;
    kvn_composition(const kvn_composition&) = delete;
    kvn_composition& operator=(const kvn_composition&) = delete;

    // Once per process, before kvnApp::on_init.
    void install_subsystems();

    void install_engine_objects() override;
    void render_master_output() override;
    void load_show(const wxString& name) override;
    void add_media_files(const wxArrayString& files, const wxPoint& gl_point) override;
    void draw_kiosk_overlay() override;
    void process_osc() override;
    void update_media_cache() override;
    kvn_layout_memory& layout_memory() override;

    void clear_set() override;
    void flag_composition_shader() override;

    kvn_osc_composition& osc_composition() { return osc_; }

private:
    kvn_osc_composition osc_;
};

// The program's engine slots: the media cache, the tracks, the master output
// and the built-in objects (heap cache, configuration, overlay text, effect
// renderer, clip sync reference, widget registry, skin atlas).
void kvn_install_program_engine_objects();
