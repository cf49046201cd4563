#include "app/composition/kvn_playlist_wiring.h"

#include "app/composition/kvn_composition.h"
#include "clips/kvn_trackmanager.h"
#include "editor/kvn_clipboard_commands.h"
#include "editor/kvn_editor.h"
#include "foundation/system/kvn_shell_state.h"
#include "imgui/kvn_imgui_binding.h"
#include "media/kvn_cached_media.h"
#include "media/kvn_texture_pool.h"
#include "net/kvn_osc_targets.h"
#include "playlist/kvn_playlist.h"
#include "playlist/kvn_playlist_file.h"
#include "preload/kvn_preloadbank.h"
#include "preload/kvn_preloadclip.h"
#include "showfile/kvn_show_parts.h"
#include "widgets/kvn_app_context.h"
#include "widgets/kvn_widgetregistry.h"

kvn_playlist_wiring::kvn_playlist_wiring(kvn_osc_targets& osc_targets, kvn_composition* composition)
    : osc_targets_(osc_targets), composition_(composition) {}

kvn_playlist_wiring::~kvn_playlist_wiring() = default;

kvn_playlist* kvn_playlist_wiring::playlist() const { return playlist_.target(); }

void kvn_playlist_wiring::draw_tab(const kvn_rect& imgui_rect) {
    if (kvn_playlist* made = playlist()) made->draw_panel(imgui_rect);
}

void kvn_playlist_wiring::make_editor_playlist(kvn_editor& editor) {
    if (playlist()) return;
    editor_ = &editor;
    playlist_ = kvn_wptr<kvn_playlist>(new kvn_playlist(*this));
    editor.set_tab_content(kvn_editor::playlist, this);
    file_ = std::make_unique<kvn_playlist_file>(*playlist(), kvn_app_context::current().modal_dialogs());
    editor.show_parts().install(kvn_show_part::playlist, file_.get());
    if (auto* registry = kvn_app_context::current().registry()) {
        registry->address_show().playlist = kvn_wptr<kvn_address_subresolver>(playlist_);
    }
}

void kvn_playlist_wiring::destroy_editor_playlist(kvn_editor& editor) {
    if (!playlist()) return;
    if (editor.get_tab_content(kvn_editor::playlist) == this) editor.set_tab_content(kvn_editor::playlist, nullptr);
    if (auto* registry = kvn_app_context::current().registry()) registry->address_show().playlist = {};
    editor.show_parts().remove(kvn_show_part::playlist, file_.get());
    file_.reset();
    playlist_.destroy_target();
    editor_ = nullptr;
}

std::int64_t kvn_playlist_wiring::engine_time_ms() const { return kvn_shell::engine_time_ms(); }

void kvn_playlist_wiring::simulate_events(const std::string& events) { osc_targets_.simulate_events(events); }

void kvn_playlist_wiring::run_clipboard_command(clipboard_command command) {
    static constexpr kvn_clipboard_command frame_commands[] = {kvn_clipboard_command::cut, kvn_clipboard_command::copy,
                                                               kvn_clipboard_command::paste};
    kvn_run_clipboard_command(frame_commands[static_cast<int>(command)], imgui_widget_under_mouse());
}

// The program has no timer receiver yet: there is no clock to restart.
void kvn_playlist_wiring::reset_timer_clock() {}

bool kvn_playlist_wiring::is_playlist_tab_active() const { return editor_ && editor_->is_playlist_tab_active(); }

void kvn_playlist_wiring::request_state_update() {
    if (composition_) composition_->osc_composition().request_state_update();
}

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
    if (!tracks) return;
    for (const kvn_texture_request& request : requests) {
        acquire_pooled_texture(request.width, request.height, kvn_texture_usage::one_frame, request.kind,
                               static_cast<GLenum>(request.internal_format));
    }
    const auto [width, height] = composition_->render_size().render_size();
    ::prealloc_track_textures(tracks->track_count(), width, height);
}

bool kvn_playlist_wiring::remove_layer(const kvn_wptr<kvn_layer>& layer) {
    kvn_trackmanager* tracks = composition_ ? composition_->track_manager() : nullptr;
    return tracks && tracks->remove_layer(layer);
}
