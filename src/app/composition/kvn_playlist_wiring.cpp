#include "app/composition/kvn_playlist_wiring.h"

#include "editor/kvn_clipboard_commands.h"
#include "editor/kvn_editor.h"
#include "foundation/system/kvn_shell_state.h"
#include "imgui/kvn_imgui_binding.h"
#include "net/kvn_osc_targets.h"
#include "playlist/kvn_playlist.h"
#include "widgets/kvn_app_context.h"
#include "widgets/kvn_widgetregistry.h"

kvn_playlist_wiring::kvn_playlist_wiring(kvn_osc_targets& osc_targets) : osc_targets_(osc_targets) {}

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
    if (auto* registry = kvn_app_context::current().registry()) {
        registry->address_show().playlist = kvn_wptr<kvn_address_subresolver>(playlist_);
    }
}

void kvn_playlist_wiring::destroy_editor_playlist(kvn_editor& editor) {
    if (!playlist()) return;
    if (editor.get_tab_content(kvn_editor::playlist) == this) editor.set_tab_content(kvn_editor::playlist, nullptr);
    if (auto* registry = kvn_app_context::current().registry()) registry->address_show().playlist = {};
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
