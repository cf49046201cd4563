/*
 * Joins the program's parts and forwards the shell's requests to them. The constructor gives the
 * parts pointers to one another and fills the first engine slots, install_engine_objects() fills
 * further ones, and attach() hands over the application. Parts such as the editor, the set, the
 * master output and the track manager may be absent, so they are fetched and tested at each use;
 * without them a command does nothing and a query gives an empty or false answer. The slot
 * callbacks capture this object, which must therefore outlive their use.
 */
#include "app/composition/kvn_composition.h"

#include <wx/log.h>

#include "app/composition/kvn_app_effect_files.h"
#include "app/composition/kvn_app_io_audio_devices.h"
#include "app/composition/kvn_app_windows_dialog_services.h"
#include "app/kvnApp.h"
#include "app/kvnFrame.h"
#include "app/kvn_engine_objects.h"
#include "clips/tracks/kvn_track.h"
#include "clips/tracks/kvn_trackmanager.h"
#include "dialogs/kvn_io_settings_command.h"
#include "dialogs/kvn_shader_settings_command.h"
#include "dialogs/kvn_windows_settings_command.h"
#include "editor/kvn_editor.h"
#include "editor/kvn_live_editor.h"
#include "foundation/desktop/kvn_js_console_placement.h"
#include "foundation/report/kvn_report.h"
#include "foundation/system/kvn_shell_state.h"
#include "imgui/backend/kvn_imgui_backend.h"
#include "io/kvn_iomidi.h"
#include "io/kvn_tcpgeneric_input.h"
#include "media/cache/kvn_cached_media.h"
#include "media/cache/kvn_globalmediacache.h"
#include "playlist/kvn_playlist.h"
#include "preload/kvn_set.h"
#include "render/kvn_effectmanager.h"
#include "render/kvn_render.h"
#include "showfile/kvn_show_loading.h"
#include "widgets/kvn_app_context.h"

namespace {

// The full file names of the open live inputs, in the media cache's order.
std::vector<std::string> live_input_names(const kvn_globalmediacache* cache) {
    // A missing cache gives an empty list, the same answer as a cache with no live input open.
    std::vector<std::string> names;
    if (!cache) return names;
    for (const std::shared_ptr<kvn_cached_media>& media : cache->get_media_of_kind(kvn_media_kind::live))
        names.push_back(std::string(media->get_filename().GetFullPath().utf8_str()));
    return names;
}

}  // namespace

void kvn_composition::install_subsystems() { editor_slots_.install(*this); }

// The application is passed on to each part that asks it something and kept for console_parent().
// The media part gets render_size_ instead, which has just been given the application. A new part
// that needs the application has to be added here.
void kvn_composition::attach(kvnApp* app) {
    app_ = app;
    render_size_.attach(app);
    master_output_.render_services().attach_app(app);
    media_.attach_render_size(&render_size_);
    editor_shell_.attach(app);
    osc_.targets().attach(app);
    osc_.attach_app(app);
    io_.attach(app);
    filebrowser_.attach_app(app);
}

kvn_show_load_outcome kvn_composition::load_show(const wxString& name, kvn_show_load_origin origin) {
    const kvn_show_load_outcome outcome = kvn_load_showfile(*this, name, origin);
    // A refused show changed nothing: the running scripts stay as they are.
    if (outcome == kvn_show_load_outcome::nothing) return outcome;
    // A new show starts with a new script engine, and every receiver's
    // mapping lines compiled in it.
    script_.engine().recreate();
    // Must come after recreate(): lines compiled earlier would belong to the engine that was just
    // replaced.
    io_.receivers().reload_all_mapping_lines();
    return outcome;
}

// Without a set the request is dropped silently.
void kvn_composition::load_set_file(const wxString& name) {
    if (kvn_set* made = set()) made->load_from_path(name);
}

// False stands both for a failed load and for a missing editor; the caller cannot tell them apart.
bool kvn_composition::load_show_file(const wxString& name) {
    kvn_editor* editor = editor_shell_.editor();
    return editor && editor->load_from(name);
}

// A part can be loaded only while its object is registered with the editor. The audio analyzer,
// for instance, registers itself when it is made and leaves when it is taken down. A missing
// editor and an unregistered part end in the same message.
void kvn_composition::load_show_part_file(kvn_show_part part, const wxString& name) {
    kvn_editor* editor = editor_shell_.editor();
    kvn_filesaveable* object = editor ? editor->show_parts().get(part) : nullptr;
    if (object)
        object->load_from(name);
    else
        KVN_INFO(wxString(kvn_show_part_name(part)) + ": not available yet");
}

void kvn_composition::report_loading_issues(bool with_box) {
    kvn_report_loading_issues(editor_shell_, with_box ? kvn_loading_report::with_box : kvn_loading_report::without_box);
}

void kvn_composition::clear_last_error_text() { editor_shell_.clear_last_error_text(); }

void kvn_composition::store_editor_settings() {
    if (kvn_editor* editor = editor_shell_.editor()) editor->store_last_active_tab();
}

// GL counts y up from the bottom edge and ImGui down from the top. On a canvas 1080 high, a drop
// at GL y 100 becomes ImGui y 980; x stays as it is.
void kvn_composition::add_media_files(const wxArrayString& files, const wxPoint& gl_point) {
    // Dropped files go to the widget under the pointer, and the Live Editor
    // makes its clips where the pointer is: the drop point (GL orientation
    // against the main canvas's height) becomes ImGui's pointer first.
    imgui_place_pointer_at(gl_point.x, kvn_shell::canvas_height() - gl_point.y);
    media_.add_files(files);
}

void kvn_composition::draw_kiosk_overlay() {
    if (kvn_editor* made = editor()) made->draw_kiosk_overlay();
}

// The modal dialogs are taken from the application context here, once, so they must be installed
// there before the composition is made.
kvn_composition::kvn_composition() : dialogs_(kvn_app_context::current().modal_dialogs()) {
    // A config.xml that could not be read was set aside; the program goes on
    // with an empty store and says so.
    if (!config_.load_problem().empty()) wxLogWarning("%s", wxString::FromUTF8(config_.load_problem()));
    // Undone in the destructor, so that reporting does not go on using config_ after it is gone.
    bind_report_settings(config_);
    osc_.install(engine_objects_);
    dmx_.install(engine_objects_);
    keystone_.attach_dmx(&dmx_);
    // The kiosk state is asked through a callback because the editor may not exist yet or may
    // change; no editor counts as not in kiosk mode.
    io_.install(engine_objects_, [this] {
        const kvn_editor* made = editor();
        return made && made->is_kiosk_mode();
    });
    engine_objects_.install(kvn_engine_object::tcp_text_receiver,
                            {[this] {
                                 // The receiver exists only while its slot is up. Its bytes go to
                                 // osc_.enqueue_packet(), the same object that process_osc() later
                                 // runs, so osc_ must outlive the receiver.
                                 tcp_ = std::make_unique<kvn_tcpgeneric_input>(
                                     config_,
                                     [this](const char* data, std::size_t size) { osc_.enqueue_packet(data, size); });
                             },
                             [this] { tcp_.reset(); },
                             {}});
    // From here on, parts receive the addresses of other members of this object. These pointers
    // stay valid only while the composition stays in place and the members are alive.
    osc_.attach_cache_wiring(&media_.cache_wiring());
    preloads_.attach_receivers(&io_.receivers());
    osc_.targets().attach_tracks(&tracks_);
    tracks_.attach_layout_host(&editor_slots_.layout_host());
    master_output_wiring().attach_layout_host(&editor_slots_.layout_host());
    filebrowser_.attach_layout_host(&editor_slots_.layout_host());
    osc_.targets().attach_editor_shell(&editor_shell_);
    osc_.targets().attach_io_receivers(&io_.receivers());
    preloads_.services().attach_io_receivers(&io_.receivers());
    osc_.targets().attach_playlist_wiring(&playlist_);
    track_services_.attach_editor_shell(&editor_shell_);
    clip_services_.attach_editor_shell(&editor_shell_);
    media_.attach_editor_shell(&editor_shell_);
    master_output_.render_services().attach_audio_output(audio_.get());
    // Gathering the floating windows at the pointer moves the script console.
    set_js_console_placement([this](const wxPoint& screen_point) { js_console_.show_js_console_at(screen_point); });
}

kvn_composition::~kvn_composition() {
    // The placement callback captures this object and is kept outside it, so it is cleared first.
    set_js_console_placement({});
    unbind_report_settings(config_);  // the repeat record stays in memory while the parts go
    // The receiver goes while osc_ still exists, as its callback writes there. Clearing the slot
    // next removes the callbacks that could make it again or touch tcp_.
    tcp_.reset();
    engine_objects_.clear(kvn_engine_object::tcp_text_receiver);
    // The keystone part lets go of dmx_ before the members are destroyed, so their order of
    // destruction does not matter for this pointer.
    keystone_.attach_dmx(nullptr);
}

void kvn_composition::install_engine_objects() { install_engine_objects_into(engine_objects_); }

void kvn_composition::install_engine_objects_into(kvn_engine_objects& objects) {
    // Unlike the TCP slot, this one does not make or delete its object: audio_ already exists, and
    // the slot only starts and stops it.
    objects.install(kvn_engine_object::audio_manager, {[this] { audio_->start(); }, [this] { audio_->stop(); }, {}});
    media_.install(objects);
    tracks_.install(objects);
    master_output_.install(objects);
    filebrowser_.install(objects);
    built_.install(objects);
    analyzer_.install(objects);
}

void kvn_composition::process_osc() { osc_.process(); }

kvn_layout_memory& kvn_composition::layout_memory() { return editor_slots_.layout_host().layout_memory(); }

void kvn_composition::update_media_cache() { media_.update_cache(); }

void kvn_composition::process_io_receivers() { io_.receivers().process_all_receivers(); }

void kvn_composition::clear_set() {
    if (kvn_set* made = set()) made->clear();
}

void kvn_composition::rescan_effects() {
    if (kvn_effectmanager* manager = built_.effect_manager()) manager->rescan_effects();
}

// An empty string means there is no master output to ask.
wxString kvn_composition::screenshot_directory() const {
    const kvn_render* render = master_output();
    return render ? render->get_screenshot_directory() : wxString();
}

void kvn_composition::set_screenshot_directory(const wxString& directory) {
    if (kvn_render* render = master_output()) render->set_screenshot_directory(directory);
}

void kvn_composition::request_screenshot() {
    if (kvn_render* render = master_output())
        render->request_screenshot("", {0, 0, 0, 0}, kvn_grab_caller::operator_command);
}

kvn_globalmediacache* kvn_composition::media_cache() const { return media_.cache(); }

void kvn_composition::simulate_program_events(const std::string& text) {
    io_.receivers().simulate_events(text, kvn_simulate_origin::program);
}

// The audio adapter and the devices structure live on this stack frame, so the command must not
// keep pointers to them after run() returns.
void kvn_composition::run_io_settings(wxWindow* parent, kvn_modal_dialogs& dialogs) {
    kvn_app_io_audio_devices audio(*audio_);
    kvn_io_dialog_devices devices;
    devices.audio = &audio;
    // Null while the TCP slot is down, so the command must accept a missing receiver.
    devices.tcp = tcp_.get();
    // The device and input names are callbacks, so each call lists what is present at that moment
    // rather than when the dialog was opened.
    devices.midi_device_names = [this] { return kvn_iomidi::output_device_names(io_.midi_port()); };
    devices.live_input_names = [this] { return live_input_names(media_cache()); };
    devices.console = &js_console_;
    kvn_io_settings_command(config_, io_.receivers(), osc_.osc(), dialogs, devices).run(parent);
}

wxWindow* kvn_composition::console_parent() { return app_ ? app_->main_frame() : nullptr; }

void kvn_composition::show_js_console(bool show) { js_console_.show_js_console(show); }

void kvn_composition::run_shader_settings(wxWindow* parent, kvn_modal_dialogs& dialogs) {
    kvn_app_effect_files effects(built_);
    kvn_shader_settings_command(config_, dialogs, effects).run(parent);
}

// The services object is made for this one run and ends with it; the dialog reaches the track
// manager and the output windows through it.
void kvn_composition::run_windows_settings(wxWindow* parent, kvn_modal_dialogs& dialogs, const wxRect& main_window) {
    kvn_app_windows_dialog_services services(*this, keystone_, config_, dialogs);
    kvn_windows_settings_command(config_, dialogs, services).run(parent, main_window);
}

// The two halves are independent: tracks are cleared even without an editor, and live clips are
// removed even without a track manager.
void kvn_composition::clear_tracks_and_live_clips() {
    if (kvn_trackmanager* manager = track_manager()) {
        for (int i = 0; i < manager->track_count(); ++i) {
            // The reference is tested before use, so an index that yields no track is skipped and
            // the loop goes on.
            if (const kvn_wptr<kvn_track> track = manager->get_track(static_cast<unsigned>(i))) track->clear_layers();
        }
    }
    if (kvn_editor* editor = editor_shell_.editor()) editor->live_editor().remove_all_clips();
}

kvn_wptr<kvn_widget> kvn_composition::playlist() const { return kvn_wptr<kvn_widget>(playlist_.playlist()); }

void kvn_composition::flag_composition_shader() {
    if (kvn_render* render = master_output()) render->request_recompile();
}

// False without an editor, so whoever asks needs no test of its own.
bool kvn_composition::live_editor_shown() const {
    const kvn_editor* shown = editor();
    return shown && shown->is_live_editor_tab_active();
}
