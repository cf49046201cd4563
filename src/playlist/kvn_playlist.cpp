/*
 * Sets up the playlist, keeps its grids, fills the toolbar's cue labels and moves whole-playlist
 * snapshots in and out. Grids go by index: active_container picks the one that the labels and the
 * Delete key act on, and snapshot i of an undo state belongs to grid i. get_undo_state gathers the
 * snapshots; set_undo_state rewinds the transport, swaps the contents, then resets and prepares
 * the grids, in that order. The zoom is kept in the configuration between runs.
 */
#include "playlist/kvn_playlist.h"

#include <algorithm>

#include <wx/intl.h>

#include "foundation/config/kvn_config.h"
#include "imgui/backend/kvn_imgui_binding.h"
#include "playlist/grid/kvn_playlistcontainer.h"
#include "playlist/kvn_playlist_services.h"
#include "widgets/addresses/kvn_widgetregistry.h"
#include "widgets/undo/undo_group_scope.h"

namespace {
constexpr const char* grid_section = "/windows/misc/playlistgrid";
constexpr int delete_key = 127;
}  // namespace

kvn_playlist::kvn_playlist(kvn_playlist_services& services) : services_(services), cells_(services.config()) {
    set_name("playlist");
    // self() is asked for only when a strong reference exists; without one the playlist does not
    // join the registry's updating widgets.
    if (strong_count() > 0) {
        if (auto* registry = services_.registry()) registry->add_updating_widget(self());
    }
    {
        undo_group_scope group(0);
        add_grid();
    }
    remaining_time_label.set_text("00:00:00");
    next_cue_time_label.set_text("00:00:00");
    last_cue_label.set_text(wxGetTranslation("(no clip)"));
    next_cue_label.set_text(wxGetTranslation("(no clip)"));
    add_transport_children();
    // Button mode 1: the play button shows the play symbol whatever its
    // state, as the play buttons of patches and sets do.
    play_button.set_always_play_symbol(true);
    add_background_receiver();
    zoom = static_cast<float>(config().get_double(grid_section, "slider_ui_playlist_zoom", 1.0));
}

kvn_playlist::~kvn_playlist() {
    // The undo states share the cells, which leave the registry as they go:
    // both go before the registry.
    undo_history.clear();
    while (!containers.empty()) containers.pop_back();
    config().set_double(grid_section, "slider_ui_playlist_zoom", zoom);
}

kvn_config& kvn_playlist::config() const { return services_.config(); }

kvn_playlistcontainer& kvn_playlist::add_grid() {
    containers.push_back(std::make_unique<kvn_playlistcontainer>(*this));
    kvn_playlistcontainer& made = *containers.back();
    if (made.strong_count() > 0 && strong_count() > 0) {
        // The number is the index of the grid before this one: the first grid gets -1, the second
        // 0.
        made.set_target(self(), static_cast<std::int32_t>(containers.size()) - 2);
    }
    return made;
}

void kvn_playlist::set_active_grid(std::int32_t index) {
    // An index outside the grids is ignored and the former grid stays active.
    if (index >= 0 && static_cast<std::size_t>(index) < containers.size()) active_container = index;
}

void kvn_playlist::clear_all() {
    for (auto& grid : containers) grid->clear();
}

void kvn_playlist::set_zoom(float value) { zoom = std::clamp(value, 0.1f, 1.0f); }

void kvn_playlist::set_zoom_percent(float percent) { zoom = std::clamp(percent, 10.0f, 100.0f) / 100.0f; }

// The last cue is represented by its cell in column 0, the next cue by its cell with the most time
// left. With pointer 3 the first comes from row 2 and the second from row 3. At pointer 0 there is
// no last cue, so its two labels are cleared; a negative pointer counts as 0.
void kvn_playlist::update_status_labels() {
    if (active_container < 0 || static_cast<std::size_t>(active_container) >= containers.size()) return;
    kvn_playlistcontainer& grid = active_grid();
    const std::int32_t pointer = std::max(grid.get_cue_pointer(), 0);
    if (auto last = grid.get_item(kvn_pack_position(0, static_cast<std::uint32_t>(pointer - 1))); pointer > 0 && last) {
        last_cue_label.set_text(last->get_text());
        remaining_time_label.set_text(kvn_time_span_text(last->get_remaining_ms()));
    } else {
        last_cue_label.clear_text();
        remaining_time_label.clear_text();
    }
    kvn_playlistitem* longest = nullptr;
    for (std::uint32_t column = 0; column < grid.column_count(); ++column) {
        auto cell = grid.get_item(kvn_pack_position(column, static_cast<std::uint32_t>(pointer)));
        // Strictly greater, so on a tie the leftmost column keeps its place.
        if (cell && (!longest || cell->get_remaining_ms() > longest->get_remaining_ms())) longest = cell.target();
    }
    if (longest) {
        next_cue_label.set_text(longest->get_text());
        next_cue_time_label.set_text(kvn_time_span_text(longest->get_remaining_ms()));
    } else {
        next_cue_label.clear_text();
        next_cue_time_label.clear_text();
    }
}

void kvn_playlist::push_undo_state(bool force) {
    if (!config().get_bool(grid_section, "checkbox_playlist_undo", true)) return;
    // store_state is handed self(), so nothing is stored while no strong reference exists.
    if (strong_count() <= 0) return;
    store_state(self(), force ? kvn_undo_mode::record_even_when_suspended : kvn_undo_mode::record);
}

std::vector<kvn_playlistcontainer_state> kvn_playlist::get_undo_state() {
    std::vector<kvn_playlistcontainer_state> state;
    for (auto& grid : containers) state.push_back(grid->get_state());
    return state;
}

void kvn_playlist::set_undo_state(std::vector<kvn_playlistcontainer_state> state) {
    // Rewinds first, while the grids still hold the cells from before the exchange.
    transport_pressed(transport::go_to_start);
    {
        undo_suspend_scope quiet;
        // Stops at the shorter list: a state with two snapshots leaves the contents of a third
        // grid alone.
        for (std::size_t i = 0; i < state.size() && i < containers.size(); ++i) containers[i]->set_state(state[i]);
    }
    active_container = 0;
    // front() below needs at least one grid.
    if (containers.empty()) return;
    // Covers every grid, including one that had no snapshot, because the whole playlist starts
    // again from cue 0.
    for (auto& grid : containers) grid->reset_all_from(0);
    containers.front()->go_to_first_cue();
    update_status_labels();
    for (auto& grid : containers) grid->prepare_play_func();
    services_.reset_timer_clock();
}

bool kvn_playlist::can_undo() { return services_.is_playlist_tab_active(); }

t_eventreceiver_event_result kvn_playlist::handle_event(kvn_wxkeyevent event) {
    if (event.key_kind != kvn_wxkeyevent::character || event.GetKeyCode() != delete_key) {
        return t_eventreceiver_event_result::event_not_consumed;
    }
    const kvn_wptr<kvn_widget> under = imgui_widget_under_mouse();
    // The handle is tested before use, since there may be no widget under the mouse.
    const bool over_grid = under && under->get_type_id() == kvn_playlistcontainer::kind;
    return delete_key_pressed(over_grid) ? t_eventreceiver_event_result::event_consumed
                                         : t_eventreceiver_event_result::event_not_consumed;
}

bool kvn_playlist::delete_key_pressed(bool over_grid) {
    if (!over_grid || !services_.is_playlist_tab_active() || containers.empty()) return false;
    // Clears the active grid's selection whichever grid the mouse is over. The key counts as
    // handled even if nothing was selected.
    active_grid().clear_selected_cells();
    return true;
}

wxString kvn_time_span_text(std::int64_t milliseconds) {
    // 3,725,900 ms become 3725 s and read 01:02:05; a negative span reads 00:00:00.
    const std::int64_t seconds = std::max<std::int64_t>(milliseconds, 0) / 1000;
    return wxString::Format("%02lld:%02lld:%02lld", static_cast<long long>(seconds / 3600),
                            static_cast<long long>(seconds / 60 % 60), static_cast<long long>(seconds % 60));
}
