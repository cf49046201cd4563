#include "app/composition/kvn_composition.h"

#include "app/composition/kvn_app_track_services.h"
#include "app/composition/kvn_editor_engine_slots.h"
#include "app/composition/kvn_master_output_wiring.h"
#include "app/composition/kvn_media_cache_composition.h"
#include "app/composition/kvn_set_wiring.h"
#include "app/composition/kvn_shell_layout_host.h"
#include "app/composition/kvn_track_wiring.h"
#include "app/kvn_engine_objects.h"
#include "dialogs/kvn_show_intcontrol_settings.h"
#include "editor/kvn_editor.h"
#include "media/kvn_globalmediacache.h"
#include "preload/kvn_set.h"
#include "render/kvn_render.h"
#include "showfile/kvn_show_loading.h"
#include "widgetkinds/kvn_intcontrol_settings.h"

void kvn_composition::install_subsystems() {
    kvn_install_editor_engine_objects(*this);
    set_intcontrol_settings_dialog(kvn_show_intcontrol_settings);
}

void kvn_composition::load_show(const wxString& name) { kvn_load_showfile(name); }

void kvn_composition::add_media_files(const wxArrayString& files, const wxPoint&) {
    // Dropped files go where the mouse is; the drop point plays no part.
    if (kvn_globalmediacache* cache = global_media_cache()) cache->add_files(files, -1);
}

void kvn_composition::draw_kiosk_overlay() {
    if (kvn_editor* editor = engine_editor()) editor->draw_kiosk_overlay();
}

kvn_composition::kvn_composition() {
    osc_.install(kvn_engine_objects::instance());
    kvn_app_track_services().attach_osc(&osc_);
}

kvn_composition::~kvn_composition() { kvn_app_track_services().attach_osc(nullptr); }

void kvn_composition::install_engine_objects() { kvn_install_program_engine_objects(); }

void kvn_composition::render_master_output() { kvn_render_master_output_frame(); }

void kvn_install_program_engine_objects() {
    kvn_install_media_cache_wiring();
    kvn_install_track_wiring();
    kvn_install_master_output_wiring();
    install_built_engine_objects();
}

void kvn_composition::process_osc() { osc_.process(); }

kvn_layout_memory& kvn_composition::layout_memory() { return shell_layout_host().layout_memory(); }

void kvn_composition::update_media_cache() {
    kvn_globalmediacache* cache = global_media_cache();
    if (!cache) return;
    cache->update();
    cache->collect_garbage();
}

void kvn_composition::clear_set() {
    if (kvn_set* set = engine_set()) set->clear();
}

void kvn_composition::flag_composition_shader() {
    if (kvn_render* render = engine_master_output()) render->request_recompile();
}
