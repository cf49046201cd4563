// kvn_playlist: the Playlist tab. It owns one or more cue grids and keeps
// one of them active, the cell registry and palette of their cells, the
// grid zoom, rehearsal mode, the cue labels of the toolbar and the undo
// history of the whole playlist (one snapshot of every grid per step).
//
// Playing, the playlist file and remote control plug in at
// transport_pressed and resolve_address; they do nothing yet.
//
// GUI thread only.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "foundation/math/kvn_rect.h"
#include "playlist/kvn_playlistcontainer_state.h"
#include "playlist/kvn_playlistitem_registry.h"
#include "widgets/kvn_address_subresolver.h"
#include "widgets/kvn_mutual_exclusive_eventreceiver.h"
#include "widgets/kvn_textbutton.h"
#include "widgets/kvn_undoable.h"
#include "widgets/kvn_wxkeyevent.h"

class kvn_playlistcontainer;
class kvn_playlist_services;

class kvn_playlist : public kvn_address_subresolver,
                     public kvn_mutual_exclusive_eventreceiver<kvn_wxkeyevent>,
                     public kvn_undoable<std::vector<kvn_playlistcontainer_state>> {
public:
    static constexpr int kind = 25;
    // The toolbar's transport buttons, in drawing order.
    enum class transport { go_to_start, go_to_previous, play, skip_to_next, pause, go_to_next };

    // services outlives the playlist.
    explicit kvn_playlist(kvn_playlist_services& services);
    ~kvn_playlist() override;

    int get_type_id() const override { return kind; }
    kvn_wptr<kvn_widget> resolve_address(wxStringTokenizer& tokens, std::size_t token_count) override;

    kvn_playlist_services& services() const { return services_; }
    kvn_playlistitem_registry& cell_registry() { return cells_; }

    // ---- grids -----------------------------------------------------------
    kvn_playlistcontainer& add_grid();
    std::size_t grid_count() const { return containers.size(); }
    kvn_playlistcontainer& grid(std::size_t index) const { return *containers.at(index); }
    kvn_playlistcontainer& active_grid() const { return grid(static_cast<std::size_t>(active_container)); }
    std::int32_t get_active_grid() const { return active_container; }
    void set_active_grid(std::int32_t index);
    // Every grid keeps its size; its cells become empty, its comments too.
    void clear_all();

    // ---- drawing ---------------------------------------------------------
    void draw_panel(const kvn_rect& imgui_rect);
    void draw_toolbar();
    float get_zoom() const { return zoom; }
    // Clamped to 0.1 .. 1.
    void set_zoom(float value);
    // The zoom slider's percentage (values past 10 .. 100 are clamped).
    void set_zoom_percent(float percent);
    void update_status_labels();

    // ---- undo ------------------------------------------------------------
    // Stores the playlist's state when the playlist undo setting is on.
    void push_undo_state(bool force);
    std::vector<kvn_playlistcontainer_state> get_undo_state() override;
    void set_undo_state(std::vector<kvn_playlistcontainer_state> state) override;
    void undo() override { kvn_undoable<std::vector<kvn_playlistcontainer_state>>::undo(); }
    void redo() override { kvn_undoable<std::vector<kvn_playlistcontainer_state>>::redo(); }
    bool can_undo() override;
    std::size_t stored_undo_states() const { return undo_history.size(); }

    // Delete (a character event) while the Playlist tab shows and the
    // mouse is over a grid's window empties the active grid's selection.
    t_eventreceiver_event_result handle_event(kvn_wxkeyevent event) override;
    // The same decision, given whether the mouse is over a grid window.
    bool delete_key_pressed(bool over_grid);

    // The transport buttons; playing is not built yet, so they do nothing.
    void transport_pressed(transport button);
    // A grid asks for a Go with the next frame (a timecode cue was passed).
    void request_play() { play_requested = true; }
    bool is_play_requested() const { return play_requested; }
    void clear_play_request() { play_requested = false; }

    bool rehearsal_mode = false;
    kvn_textbutton remaining_time_label;
    kvn_textbutton next_cue_time_label;
    kvn_textbutton last_cue_label;
    kvn_textbutton next_cue_label;
    kvn_textbutton go_to_cue_button;

private:
    kvn_playlist_services& services_;
    kvn_playlistitem_registry cells_;
    std::vector<std::unique_ptr<kvn_playlistcontainer>> containers;
    std::int32_t active_container = 0;
    float zoom = 1.0f;
    bool play_requested = false;
};

// "HH:MM:SS" of a time span in milliseconds: hours not wrapped at 24, each
// field at least two digits, the milliseconds dropped.
wxString kvn_time_span_text(std::int64_t milliseconds);
