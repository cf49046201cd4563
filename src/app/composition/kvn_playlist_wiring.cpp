/*
 * Makes and destroys the editor's one playlist and answers that playlist's service calls by
 * forwarding them to the rest of the program. Making it also registers it with the editor tab, the
 * show parts, the address registry and the composition's MIDI and preload services; destroying it
 * withdraws those registrations before the playlist itself goes. The service methods fetch the
 * composition's objects anew on every call instead of storing them. When the composition or the
 * object asked for is missing, they give a neutral answer, such as null, zero, an empty list or no
 * action.
 */
#include "app/composition/kvn_playlist_wiring.h"

#include <wx/datetime.h>

#include "app/composition/kvn_composition.h"
#include "app/kvnFrame.h"
#include "app/kvn_built_engine_objects.h"
#include "clips/layers/kvn_layermanager.h"
#include "clips/tracks/kvn_trackmanager.h"
#include "editor/kvn_clipboard_commands.h"
#include "editor/kvn_editor.h"
#include "foundation/desktop/kvn_main_frame.h"
#include "foundation/system/kvn_shell_state.h"
#include "imgui/backend/kvn_imgui_binding.h"
#include "io/kvn_iotimer.h"
#include "media/cache/kvn_cached_media.h"
#include "media/cache/kvn_cachedtext.h"
#include "media/cache/kvn_globalmediacache.h"
#include "media/textures/kvn_texture_pool.h"
#include "net/osc/kvn_osc_targets.h"
#include "playlist/kvn_playlist.h"
#include "playlist/kvn_playlist_file.h"
#include "preload/kvn_preloadbank.h"
#include "preload/kvn_preloadclip.h"
#include "preload/kvn_preloadscanvas.h"
#include "preload/kvn_preloadspacebase.h"
#include "preload/kvn_preloadtab.h"
#include "render/kvn_effectmanager.h"
#include "render/kvn_render.h"
#include "showfile/kvn_show_parts.h"
#include "startup/kvn_custom_events.h"
#include "widgets/addresses/kvn_widgetregistry.h"

// Makes no playlist and registers nothing; that waits for make_editor_playlist. The member
// preload_places_ is initialised from composition_, so composition_ has to stay declared before
// it.
kvn_playlist_wiring::kvn_playlist_wiring(kvn_config& config, kvn_modal_dialogs& dialogs, kvn_osc_targets& osc_targets,
                                         const kvn_built_engine_objects& built, kvn_composition* composition)
    : config_(config), dialogs_(dialogs), osc_targets_(osc_targets), built_(built), composition_(composition) {}

// Repeats the two detachments of destroy_editor_playlist. The tab, the show part and the address
// entry are withdrawn only in that method.
kvn_playlist_wiring::~kvn_playlist_wiring() {
    if (composition_) {
        composition_->io_composition().midi_targets().attach_playlist(nullptr);
        composition_->preload_wiring().services().attach_playlist(nullptr);
    }
}

// This result is the test for whether a playlist exists; there is no separate flag to keep in step
// with it.
kvn_playlist* kvn_playlist_wiring::playlist() const { return playlist_.target(); }

void kvn_playlist_wiring::draw_tab(const kvn_rect& imgui_rect) {
    if (kvn_playlist* made = playlist()) made->draw_panel(imgui_rect);
}

// A repeated call returns at the first line, so after a call with one editor, a call with a second
// one leaves editor_ and all registrations on the first.
void kvn_playlist_wiring::make_editor_playlist(kvn_editor& editor) {
    if (playlist()) return;
    // Set before the playlist is constructed, because the constructor receives this object as its
    // services and those consult editor_.
    editor_ = &editor;
    playlist_ = kvn_wptr<kvn_playlist>(new kvn_playlist(*this));
    editor.set_tab_content(kvn_editor::playlist, this);
    // The file object is built on the playlist itself, so it has to be made after the playlist and
    // released before it.
    file_ = std::make_unique<kvn_playlist_file>(*playlist(), dialogs_);
    editor.show_parts().install(kvn_show_part::playlist, file_.get());
    // With no widget registry yet, the playlist still works in its tab but gets no "playlist"
    // address entry from this call.
    if (auto* registry = built_.widget_registry()) {
        registry->enter_address_resolver("playlist", kvn_wptr<kvn_address_subresolver>(playlist_));
    }
    if (composition_) {
        composition_->io_composition().midi_targets().attach_playlist(playlist());
        composition_->preload_wiring().services().attach_playlist(playlist());
    }
}

void kvn_playlist_wiring::destroy_editor_playlist(kvn_editor& editor) {
    if (!playlist()) return;
    // The tab is cleared only if it still shows this object, so content that someone else has put
    // there since stays in place.
    if (editor.get_tab_content(kvn_editor::playlist) == this) editor.set_tab_content(kvn_editor::playlist, nullptr);
    // Entering an empty pointer under the same name replaces the playlist's resolver, so addresses
    // no longer lead to it.
    if (auto* registry = built_.widget_registry()) registry->enter_address_resolver("playlist", {});
    if (composition_) {
        composition_->io_composition().midi_targets().attach_playlist(nullptr);
        composition_->preload_wiring().services().attach_playlist(nullptr);
    }
    // The show parts let go of the file object before it is deleted, and it is deleted before the
    // playlist it refers to.
    editor.show_parts().remove(kvn_show_part::playlist, file_.get());
    file_.reset();
    // From here on playlist() returns null, which lets make_editor_playlist build a new one later.
    playlist_.destroy_target();
    editor_ = nullptr;
}

std::int64_t kvn_playlist_wiring::engine_time_ms() const { return kvn_shell::engine_time_ms(); }

void kvn_playlist_wiring::simulate_events(const std::string& events) { osc_targets_.simulate_events(events); }

void kvn_playlist_wiring::run_clipboard_command(clipboard_command command) {
    // The enumerator's number is the index: 0 runs cut, 1 copy and 2 paste. Both orders must
    // match, and a further clipboard_command needs its own entry here, or the index runs past the
    // array.
    static constexpr kvn_clipboard_command frame_commands[] = {kvn_clipboard_command::cut, kvn_clipboard_command::copy,
                                                               kvn_clipboard_command::paste};
    kvn_run_clipboard_command(built_.widget_registry(), frame_commands[static_cast<int>(command)],
                              imgui_widget_under_mouse());
}

kvn_modal_dialogs& kvn_playlist_wiring::dialogs() { return dialogs_; }

kvn_widgetregistry* kvn_playlist_wiring::registry() { return built_.widget_registry(); }

kvn_iotimer* kvn_playlist_wiring::timer() const {
    return composition_ ? composition_->io_composition().timer() : nullptr;
}

void kvn_playlist_wiring::reset_timer_clock() {
    if (kvn_iotimer* made = timer()) made->reset_clock();
}

// Without a timer receiver no warp runs: speed 1 and the wall clock.
double kvn_playlist_wiring::warp_speed() const {
    const kvn_iotimer* made = timer();
    return made ? made->get_warp_speed() : 1.0;
}

std::int64_t kvn_playlist_wiring::timer_time_ms() const {
    const kvn_iotimer* made = timer();
    // The fallback is UTC milliseconds since 1970: the first GetValue gives a wxLongLong, the
    // second its native 64-bit number.
    return made ? made->get_time() : wxDateTime::UNow().GetValue().GetValue();
}

bool kvn_playlist_wiring::is_playlist_tab_active() const { return editor_ && editor_->is_playlist_tab_active(); }

void kvn_playlist_wiring::show_playlist_tab() {
    if (editor_) editor_->show_playlist_tab();
}

int kvn_playlist_wiring::rendered_frame() const { return kvn_shell::frame_counter(); }

void kvn_playlist_wiring::request_state_update() {
    if (composition_) composition_->osc_composition().request_state_update();
}

// Gives no size when any link of the chain is missing: composition, bank, a preload at the place,
// that preload being a clip, or its media. The caller can thus tell "nothing there" from a real
// width and height.
std::optional<std::pair<int, int>> kvn_playlist_wiring::preload_media_size(std::int32_t place) {
    const kvn_preloadbank* bank = composition_ ? composition_->preload_wiring().bank() : nullptr;
    if (!bank) return std::nullopt;
    const kvn_wptr<kvn_address_preload> found = bank->find_preload(place);
    const auto* preload = dynamic_cast<kvn_preloadclip*>(found.target());
    const kvn_cached_media* media = preload ? preload->get_media() : nullptr;
    if (!media) return std::nullopt;
    return std::pair<int, int>{media->get_width(), media->get_height()};
}

// Taken for one frame: the next per-frame update puts them on the free
// list, where the clips that start find them.
void kvn_playlist_wiring::prealloc_track_textures(const std::vector<kvn_texture_request>& requests) {
    const kvn_trackmanager* tracks = composition_ ? composition_->track_manager() : nullptr;
    // Without a track manager not even the listed requests are taken, although they do not depend
    // on it.
    if (!tracks) return;
    for (const kvn_texture_request& request : requests) {
        acquire_pooled_texture(request.width, request.height, kvn_texture_usage::one_frame, request.kind,
                               static_cast<GLenum>(request.internal_format));
    }
    // The second batch is sized by the current render size and track count. The leading :: in the
    // call below is needed, since the member of the same name would otherwise hide the global
    // function.
    const auto [width, height] = composition_->render_size().render_size();
    ::prealloc_track_textures(tracks->track_count(), width, height);
}

bool kvn_playlist_wiring::remove_layer(const kvn_wptr<kvn_layer>& layer) {
    kvn_trackmanager* tracks = composition_ ? composition_->track_manager() : nullptr;
    return tracks && tracks->remove_layer(layer);
}

kvn_preloadclip* kvn_playlist_wiring::find_preload(std::int32_t place) const {
    const kvn_preloadbank* bank = composition_ ? composition_->preload_wiring().bank() : nullptr;
    if (!bank) return nullptr;
    const kvn_wptr<kvn_address_preload> found = bank->find_preload(place);
    // The cast yields null both for an empty place and for a preload that is not a clip. If place
    // 5 holds another kind, play_preload(5) therefore returns an empty layer and
    // preload_layer_opacity(5) returns 1.0.
    return dynamic_cast<kvn_preloadclip*>(found.target());
}

kvn_wptr<kvn_clip> kvn_playlist_wiring::find_preload_clip(std::int32_t place) {
    kvn_preloadclip* preload = find_preload(place);
    return preload ? kvn_wptr<kvn_clip>(preload) : kvn_wptr<kvn_clip>();
}

kvn_wptr<kvn_layer> kvn_playlist_wiring::play_preload(std::int32_t place) {
    kvn_preloadclip* preload = find_preload(place);
    return preload ? preload->play(0, 0) : kvn_wptr<kvn_layer>();
}

double kvn_playlist_wiring::preload_layer_opacity(std::int32_t place) {
    const kvn_preloadclip* preload = find_preload(place);
    return preload ? preload->get_layer_opacity() : 1.0;
}

// False means only that the place has no preload clip. The choice is passed on unchecked, and true
// does not say that it was accepted.
bool kvn_playlist_wiring::set_preload_layer_placement(std::int32_t place, std::int32_t choice) {
    kvn_preloadclip* preload = find_preload(place);
    if (!preload) return false;
    preload->set_layer_placement(choice);
    return true;
}

void kvn_playlist_wiring::deselect_preloads() {
    if (kvn_preloadscanvas* canvas = composition_ ? composition_->preload_wiring().canvas() : nullptr) {
        // The same number that edited_preload_place returns when no place is open.
        canvas->select_preload(-33);
    }
}

// Every subtitle cell shows the one text media the cache holds under
// "(kvn_text)": the cell's text replaces the one shown before.
kvn_wptr<kvn_clip> kvn_playlist_wiring::open_text_clip(const wxString& text) {
    kvn_globalmediacache* cache = composition_ ? composition_->media_composition().cache() : nullptr;
    // Both are checked before the media is opened, because without an editor no live clip could be
    // made from it.
    if (!cache || !editor_) return {};
    auto* media = dynamic_cast<kvn_cachedtext*>(cache->open_media("(kvn_text)", false, false));
    if (!media) return {};
    // The text is set before the clip is made, so the new clip starts with media that already
    // carries it.
    media->set_text(text);
    return editor_->add_live_clip(media, -1, -1);
}

kvn_wptr<kvn_layer> kvn_playlist_wiring::place_clip(const kvn_wptr<kvn_clip>& clip, std::int32_t track,
                                                    std::int32_t layer) {
    kvn_trackmanager* tracks = composition_ ? composition_->track_manager() : nullptr;
    return tracks ? tracks->place_clip(clip, track, layer) : kvn_wptr<kvn_layer>();
}

std::int32_t kvn_playlist_wiring::layer_count() const { return kvn_layermanager::layer_count(); }

std::int32_t kvn_playlist_wiring::track_count() const {
    const kvn_trackmanager* tracks = composition_ ? composition_->track_manager() : nullptr;
    return tracks ? tracks->track_count() : 0;
}

void kvn_playlist_wiring::restart_runtime_counter() {
    if (kvn_render* output = composition_ ? composition_->master_output() : nullptr) output->stamp_engine_time();
}

wxArrayString kvn_playlist_wiring::transition_effect_names() {
    const kvn_effectmanager* effects = composition_ ? composition_->effect_manager() : nullptr;
    return effects ? effects->get_transition_names() : wxArrayString();
}

kvn_preloadscanvas* kvn_playlist_wiring::preload_canvas() const {
    return composition_ ? composition_->preload_wiring().canvas() : nullptr;
}

std::vector<wxString> kvn_playlist_wiring::preload_names() {
    kvn_preloadscanvas* canvas = preload_canvas();
    if (!canvas) return {};
    const wxArrayString& names = canvas->list_preload_names();
    // Copied into a vector of its own, so the caller's list does not change when the canvas's list
    // does.
    return std::vector<wxString>(names.begin(), names.end());
}

std::int32_t kvn_playlist_wiring::preload_place_count() {
    const kvn_preloadscanvas* canvas = preload_canvas();
    return canvas ? canvas->place_count() : 0;
}

wxString kvn_playlist_wiring::preload_display_name(std::int32_t place) {
    const kvn_preloadclip* preload = find_preload(place);
    wxString name;
    // A failed get_display_name gives an empty name too, whatever it may have written into the
    // variable.
    if (!preload || !preload->get_display_name(name)) return {};
    return name;
}

kvn_wptr<kvn_layer> kvn_playlist_wiring::preload_layer(std::int32_t place) {
    const kvn_preloadclip* preload = find_preload(place);
    if (!preload) return {};
    // The handle is empty when the preload has no layer at present, or when its target is not a
    // kvn_layer.
    return kvn_wptr<kvn_layer>(dynamic_cast<kvn_layer*>(preload->get_layer().target()));
}

// An empty optional means no preload clip at the place, which keeps that case apart from every
// placement number.
std::optional<std::int32_t> kvn_playlist_wiring::preload_track_placement(std::int32_t place) {
    const kvn_preloadclip* preload = find_preload(place);
    if (!preload) return std::nullopt;
    return preload->get_track_placement();
}

std::optional<std::int32_t> kvn_playlist_wiring::preload_layer_placement(std::int32_t place) {
    const kvn_preloadclip* preload = find_preload(place);
    if (!preload) return std::nullopt;
    return preload->get_layer_placement();
}

bool kvn_playlist_wiring::set_preload_track_placement(std::int32_t place, std::int32_t choice) {
    kvn_preloadclip* preload = find_preload(place);
    if (!preload) return false;
    preload->set_track_placement(choice);
    return true;
}

std::int32_t kvn_playlist_wiring::edited_preload_place() {
    const kvn_preloadscanvas* canvas = preload_canvas();
    const kvn_preloadspacebase* current = canvas ? canvas->get_current().target() : nullptr;
    // A current preload space counts only while it is open. With index 4 the answer is 4 while
    // open and -33 once closed, the same as with no canvas or no current space.
    return current && current->is_open() ? current->get_index() : -33;
}

void kvn_playlist_wiring::edit_preload_place(std::int32_t place) {
    // The place goes on unchecked, so a value from edited_preload_place, including -33, can be
    // handed back here to restore the selection.
    if (kvn_preloadscanvas* canvas = preload_canvas()) canvas->select_preload(place);
}

void kvn_playlist_wiring::draw_edited_preload() {
    if (kvn_preloadscanvas* canvas = preload_canvas()) canvas->draw_current_settings();
}

// No value means there is no canvas, while false means the canvas exists and its current tab has
// the preview off.
std::optional<bool> kvn_playlist_wiring::preload_preview_layer() {
    kvn_preloadscanvas* canvas = preload_canvas();
    if (!canvas) return std::nullopt;
    return canvas->get_current_tab().get_preview();
}

void kvn_playlist_wiring::set_preload_preview_layer(bool on) {
    if (kvn_preloadscanvas* canvas = preload_canvas()) canvas->get_current_tab().set_preview(on);
}

int kvn_playlist_wiring::main_canvas_width() {
    const wxWindow* canvas = kvn_shell::main_canvas();
    if (!canvas) return 0;
    // The client width is multiplied by the content scale factor and the fraction is dropped: 1280
    // at 1.5 gives 1920, and 1001 at 1.25 gives 1251.
    return static_cast<int>(canvas->GetClientSize().GetWidth() * canvas->GetContentScaleFactor());
}

// ---- the system cells ------------------------------------------------------------

kvn_detached_process::outcome kvn_playlist_wiring::start_program(const kvn_detached_process::request& asked) {
    // The request is const, so a copy gets this object's reaper, replacing any the caller had set.
    // The reaper is a member and lasts only as long as the wiring.
    kvn_detached_process::request reaped = asked;
    reaped.reaper = &reaper_;
    return kvn_detached_process::start(reaped);
}

void kvn_playlist_wiring::request_show_load(const wxString& path, std::int32_t auto_play_delay_ms) {
    // Only leaves a pending request with the frame. With no main frame, or one of another type,
    // the request is dropped without notice.
    if (auto* frame = dynamic_cast<kvnFrame*>(get_main_frame())) frame->set_pending_show(path, auto_play_delay_ms);
}

void kvn_playlist_wiring::post_program_close() {
    wxWindow* frame = get_main_frame();
    if (!frame) return;
    // QueueEvent takes ownership of the event and returns before it is handled, so the cell that
    // asked for the close finishes its own work first.
    frame->GetEventHandler()->QueueEvent(new wxCommandEvent(EVT_KVN_MAIN_FRAME_COMMAND, wxID_ANY));
}
