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
#include "preload/kvn_set.h"
#include "render/kvn_render.h"
#include "showfile/kvn_show_loading.h"
#include "widgetkinds/kvn_intcontrol_settings.h"

void kvn_composition::install_subsystems() {
    kvn_install_editor_engine_objects(*this);
    set_intcontrol_settings_dialog(kvn_show_intcontrol_settings);
}

void kvn_composition::attach(kvnApp* app) {
    app_ = app;
    editor_shell_.attach(app);
    osc_.targets().attach(this, app);
}

void kvn_composition::load_show(const wxString& name) { kvn_load_showfile(*this, name); }

void kvn_composition::load_set_file(const wxString& name) {
    if (kvn_set* set = engine_set()) set->load_from_path(name);
}

void kvn_composition::load_show_file(const wxString& name) {
    if (kvn_editor* editor = editor_shell_.editor()) editor->load_from(name);
}

void kvn_composition::report_loading_issues(bool with_box) {
    kvn_report_loading_issues(editor_shell_, with_box ? kvn_loading_report::with_box : kvn_loading_report::without_box);
}

void kvn_composition::clear_last_error_text() { editor_shell_.clear_last_error_text(); }

void kvn_composition::store_editor_settings() {
    if (kvn_editor* editor = editor_shell_.editor()) editor->store_last_active_tab();
}

void kvn_composition::add_media_files(const wxArrayString& files, const wxPoint&) {
    // Dropped files go where the mouse is; the drop point plays no part.
    media_.add_files(files);
}

void kvn_composition::draw_kiosk_overlay() {
    if (kvn_editor* editor = engine_editor()) editor->draw_kiosk_overlay();
}

kvn_composition::kvn_composition() {
    osc_.targets().attach(this, nullptr);
    osc_.install(engine_objects_);
    kvn_app_track_services().attach_osc(&osc_);
    kvn_app_clip_services().attach_media(&media_);
    kvn_app_track_services().attach_editor_shell(&editor_shell_);
    kvn_app_clip_services().attach_editor_shell(&editor_shell_);
}

kvn_composition::~kvn_composition() {
    kvn_app_clip_services().attach_editor_shell(nullptr);
    kvn_app_track_services().attach_editor_shell(nullptr);
    kvn_app_clip_services().attach_media(nullptr);
    kvn_app_track_services().attach_osc(nullptr);
}

void kvn_composition::install_engine_objects() {
    kvn_install_program_engine_objects(engine_objects_, built_, media_, app_);
}

void kvn_composition::render_master_output() { kvn_render_master_output_frame(); }

void kvn_install_program_engine_objects(kvn_engine_objects& objects, kvn_built_engine_objects& built,
                                        kvn_media_cache_composition& media, kvnApp* app) {
    media.attach(app);
    media.install(objects);
    kvn_install_track_wiring(objects);
    kvn_install_master_output_wiring(objects);
    built.install(objects);
}

void kvn_composition::process_osc() { osc_.process(); }

kvn_layout_memory& kvn_composition::layout_memory() { return shell_layout_host().layout_memory(); }

void kvn_composition::update_media_cache() { media_.update_cache(); }

void kvn_composition::clear_set() {
    if (kvn_set* set = engine_set()) set->clear();
}

void kvn_composition::flag_composition_shader() {
    if (kvn_render* render = engine_master_output()) render->request_recompile();
}
