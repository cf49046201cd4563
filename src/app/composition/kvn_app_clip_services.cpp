/*
 * Answers what clips ask of the rest of the program by passing each question to the composition
 * or, through the attached shell, to the editor. Both may be absent, so pointers are fetched anew
 * on each call and tested before use. Where the owner is missing, queries fall back to a neutral
 * value and commands do nothing, while placing a clip throws.
 */
#include "app/composition/kvn_app_clip_services.h"
#include "app/composition/kvn_app_editor_shell.h"

#include "app/composition/kvn_composition.h"

#include <algorithm>
#include <stdexcept>

#include "clips/kvn_clip.h"
#include "clips/kvn_effect_renderer.h"
#include "clips/layers/kvn_layer.h"
#include "clips/layers/kvn_layer_track.h"
#include "clips/tracks/kvn_track.h"
#include "clips/tracks/kvn_trackmanager.h"
#include "editor/kvn_editor.h"
#include "editor/kvn_live_editor.h"
#include "foundation/report/kvn_report.h"
#include "net/osc/kvn_osc.h"
#include "render/kvn_render.h"

namespace {

// Where the track manager places a clip: the active track.
constexpr int clip_services_active_track = -33;

// A null target and a widget of another kind both give null, so callers need just one test.
kvn_layer* clip_services_layer_of(const kvn_wptr<kvn_widget>& widget) {
    return dynamic_cast<kvn_layer*>(widget.target());
}

}  // namespace

// A missing track manager is an error here rather than an empty result, because empty already
// means that no slot was free.
kvn_wptr<kvn_layer> kvn_app_clip_services_impl::place_on_active_track(const kvn_wptr<kvn_clip>& clip,
                                                                      std::int32_t layer_index) {
    kvn_trackmanager* tracks = composition_ ? composition_->track_manager() : nullptr;
    if (!tracks) throw std::runtime_error("Null pointer");
    return tracks->place_clip(clip, clip_services_active_track, layer_index);
}

kvn_wptr<kvn_layer> kvn_app_clip_services_impl::selected_layer() {
    const kvn_trackmanager* tracks = composition_ ? composition_->track_manager() : nullptr;
    if (!tracks) return {};
    const kvn_wptr<kvn_track> active = tracks->get_active_track();
    return active ? active->get_selected_layer() : kvn_wptr<kvn_layer>();
}

bool kvn_app_clip_services_impl::is_layer_on_active_track(const kvn_wptr<kvn_widget>& widget) {
    kvn_layer* layer = clip_services_layer_of(widget);
    const kvn_trackmanager* tracks = composition_ ? composition_->track_manager() : nullptr;
    if (!layer || !tracks) return false;
    const kvn_wptr<kvn_track> active = tracks->get_active_track();
    // find_layer() answers an index, so 0 is a hit and a negative value means the layer is not on
    // this track. The test of active must come first, since there may be no active track to ask.
    return active && active->find_layer(kvn_wptr<kvn_layer>(layer)) >= 0;
}

double kvn_app_clip_services_impl::layer_level(const kvn_wptr<kvn_widget>& widget) {
    const kvn_layer* layer = clip_services_layer_of(widget);
    if (!layer) return 0.0;
    const kvn_wptr<kvn_layer_track> track = layer->get_track();
    if (!track) return 0.0;
    // The lower value wins; the two are not multiplied. Opacity 0.8 on a track at 0.5 gives 0.5,
    // not 0.4. The cast is there because std::min needs both arguments to have the same type.
    return std::min(layer->get_opacity(), static_cast<double>(track->get_value()));
}

// Null has two causes, no shell attached yet or a shell without an editor, and callers treat them
// alike. Don't keep the result: the shell forgets the editor when it goes.
kvn_editor* kvn_app_clip_services_impl::editor() const { return editor_shell_ ? editor_shell_->editor() : nullptr; }

bool kvn_app_clip_services_impl::editor_exists() { return editor() != nullptr; }

double kvn_app_clip_services_impl::master_opacity() {
    const kvn_render* render = composition_ ? composition_->master_output() : nullptr;
    // 1.0 leaves a level unchanged when multiplied, so a missing output does not darken anything.
    return render ? render->get_opacity() : 1.0;
}

void kvn_app_clip_services_impl::remove_live_clip(const kvn_wptr<kvn_clip>& clip) {
    kvn_editor* live = editor();
    if (live && clip) live->remove_live_clip(clip);
}

void kvn_app_clip_services_impl::raise_live_clip(const kvn_wptr<kvn_clip>& clip) {
    if (kvn_editor* live = editor()) live->raise_live_clip(clip);
}

kvn_wptr<kvn_clip> kvn_app_clip_services_impl::top_live_clip() {
    const kvn_editor* live = editor();
    // back() on an empty list is undefined, so the emptiness test has to precede it. The last clip
    // in the list counts as the top one.
    if (!live || live->get_live_editor().get_clips().empty()) return {};
    return live->get_live_editor().get_clips().back();
}

kvn_rect kvn_app_clip_services_impl::live_editor_screen_rect() {
    const kvn_editor* live = editor();
    return live ? live->get_screen_rect() : kvn_rect(0.0f, 0.0f, 0.0f, 0.0f);
}

// Is 0 without an editor, because the rectangle is then empty; check before dividing by it.
float kvn_app_clip_services_impl::live_editor_width() { return live_editor_screen_rect().width(); }

// Works on x and y in place. Without an editor they keep the values the caller passed in.
void kvn_app_clip_services_impl::clamp_to_live_canvas(float& x, float& y, float w, float h) {
    if (const kvn_editor* live = editor()) live->get_live_editor().clamp_to_canvas(x, y, w, h);
}

void kvn_app_clip_services_impl::center_live_view_on(float x, float y) {
    if (kvn_editor* live = editor()) live->live_editor().center_view_on(x, y);
}

// Despite the name this answers a position, not yes or no. Compare it with no_position: used as a
// condition, that value would count as true, as it is not zero.
double kvn_app_clip_services_impl::has_clip_sync(const std::string& sync_key) {
    kvn_osc* osc = composition_ ? composition_->osc_composition().osc() : nullptr;
    return osc ? osc->sync().clip_position(sync_key) : kvn_osc_clip_sync::no_position;
}

void kvn_app_clip_services_impl::remove_clip_sync(const std::string& sync_key) {
    if (kvn_osc* osc = composition_ ? composition_->osc_composition().osc() : nullptr)
        osc->sync().remove_clip(sync_key);
}

// The reference is valid with or without a composition, as library_ belongs to this object. Ask
// again rather than storing it, because the answer changes from library_ to the composition's
// library once that exists.
kvn_effect_library& kvn_app_clip_services_impl::effect_library() {
    kvn_effect_library* manager = composition_ ? composition_->effect_library() : nullptr;
    return manager ? *manager : library_;
}

kvn_effect_renderer* kvn_app_clip_services_impl::effect_renderer() {
    return composition_ ? composition_->effect_renderer() : nullptr;
}

void kvn_app_clip_services_impl::detach_effect_owner(const kvn_wptr<kvn_clip>& clip) {
    // The renderer takes owners as widgets, hence the conversion from the clip pointer;
    // drop_owner_parameters() does the same.
    if (kvn_effect_renderer* renderer = effect_renderer()) renderer->detach_owner(kvn_wptr<kvn_widget>(clip));
}

void kvn_app_clip_services_impl::drop_owner_parameters(const kvn_wptr<kvn_clip>& clip) {
    if (kvn_effect_renderer* renderer = effect_renderer()) renderer->drop_owner_parameters(kvn_wptr<kvn_widget>(clip));
}

wxString kvn_app_clip_services_impl::library_media_name(int /*folder*/, int /*file*/) {
    KVN_ERROR("IO009:No CITP Media Server open, check CITP/Art-Net configuration");
    return {};
}

kvn_globalmediacache* kvn_app_clip_services_impl::media_cache() {
    return composition_ ? composition_->media_composition().cache() : nullptr;
}

wxString kvn_app_clip_services_impl::project_relative_path(const wxString& path) {
    const kvn_editor* loader = editor();
    return loader ? loader->make_path_relative(path) : path;
}

wxString kvn_app_clip_services_impl::project_resolved_path(const wxString& path) {
    const kvn_editor* loader = editor();
    return loader ? loader->resolve_project_path(path) : path;
}

int kvn_app_clip_services_impl::audio_output_count() {
    const std::size_t channels = composition_ ? composition_->audio_manager().device_count() : 0;
    // Zero stands for both no composition and no channels reported, and becomes 2; a count of 8
    // stays 8. Callers thus never get 0.
    return channels > 0 ? static_cast<int>(channels) : 2;
}

kvn_widgetregistry* kvn_app_clip_services_impl::registry() {
    return composition_ ? composition_->widget_registry() : nullptr;
}
