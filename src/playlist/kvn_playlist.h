// kvn_playlist: the Playlist tab. It owns one or more cue grids and keeps
// one of them active, the cell registry and palette of their cells, the
// grid zoom, rehearsal mode, the cue labels of the toolbar and the undo
// history of the whole playlist (one snapshot of every grid per step).
//
// The transport (kvn_playlist_transport.cpp) plays the active grid cue by
// cue; cells and MIDI time code ask for a Go with the next frame, which the
// per-frame update carries out. Remote control (kvn_playlist_remote.cpp)
// reaches the transport children, the cells and the comments of the active
// grid under "/kvn/playlist" and publishes the play state.
//
// GUI thread only, except set_incoming_timecode and reset_timecode (any
// thread: kvn_playlist_timecode).
#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "foundation/math/kvn_rect.h"
#include "playlist/cells/kvn_playlistitem_registry.h"
#include "playlist/grid/kvn_playlistcontainer_state.h"
#include "playlist/kvn_playlist_timecode.h"
#include "playlist/subtitles/srt_import_settings.h"
#include "playlist/trigger/kvn_trigger_panel_state.h"
#include "widgetkinds/buttons/kvn_internalindexforwarding_textbutton.h"
#include "widgetkinds/buttons/kvn_pausebutton.h"
#include "widgetkinds/buttons/kvn_playbutton.h"
#include "widgetkinds/buttons/kvn_skiptonextbutton.h"
#include "widgetkinds/buttons/kvn_stepfirstbutton.h"
#include "widgetkinds/buttons/kvn_stepnextbutton.h"
#include "widgetkinds/buttons/kvn_stepprevbutton.h"
#include "widgets/addresses/kvn_address_subresolver.h"
#include "widgets/events/kvn_mutual_exclusive_eventreceiver.h"
#include "widgets/events/kvn_wxkeyevent.h"
#include "widgets/kvn_textbutton.h"
#include "widgets/undo/kvn_undoable.h"

class kvn_playlistcontainer;
class kvn_config;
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
    // The settings store of the playlist, its grids and cells.
    kvn_config& config() const;
    kvn_playlistitem_registry& cell_registry() { return cells_; }
    // The settings of the cell menu's SubRip import, kept for the run.
    srt_import_settings& srt_settings() { return srt_settings_; }

    // ---- grids -----------------------------------------------------------
    kvn_playlistcontainer& add_grid();
    std::size_t grid_count() const { return containers.size(); }
    kvn_playlistcontainer& grid(std::size_t index) const { return *containers.at(index); }
    kvn_playlistcontainer& active_grid() const { return grid(static_cast<std::size_t>(active_container)); }
    std::int32_t get_active_grid() const { return active_container; }
    // Whether the active grid's index names one of the grids.
    bool has_active_grid() const {
        return active_container >= 0 && static_cast<std::size_t>(active_container) < containers.size();
    }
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

    // A toolbar button was clicked: Go to Start, Go to Previous, Play, Skip
    // to Next, Pause; Go to Next resets and prepares every grid from the
    // cue after the pointer first.
    void transport_pressed(transport button);

    // ---- transport (kvn_playlist_transport.cpp) ---------------------------
    // Every operation acts on the active grid and does nothing to it when
    // there is none; resetting and preparing act on every grid.
    // Paused: resumes; else plays the cue at the active grid's pointer.
    void play();
    void toggle_pause();
    void toggle_play_pause();
    // A drag over a cell holds the show: held pauses a running playlist;
    // the release resumes only a pause the hold made.
    void hold(bool held);
    void go_to_start();
    void go_to_previous();
    void go_to_next();
    void skip_to_next();
    // Clears the pause; every grid resets its cells from the cue.
    void reset_all_from(std::int32_t cue);
    void prepare_all();
    // The cue whose comment equals text (ignoring case) becomes the cue
    // played last; without one the pointer stays. The cells reset from it.
    void go_to_cue_by_name(const wxString& text);
    // A Go at the next rendered frame; returns that frame's number. Two
    // requests in one frame play one cue.
    int request_play();
    void request_go_to_start() { timecode.request_go_to_start(); }
    bool is_play_requested() const { return scheduled_play_frame != no_play; }
    void clear_play_request() { scheduled_play_frame = no_play; }
    bool is_paused() const { return paused; }
    bool is_rehearsal_mode() const { return rehearsal_mode; }
    // The active grid's remaining time is above 0.
    bool is_playing();
    std::int32_t get_remaining_time();
    // Any thread (the MIDI receiver): the running time code and a located
    // time that following starts again from.
    void set_incoming_timecode(const std::string& text) { timecode.set_incoming(text); }
    void reset_timecode(const std::string& text) { timecode.reset(text); }
    std::string get_incoming_timecode() const { return timecode.incoming(); }
    // Per frame: time code cues, a requested Go to Start, a requested Go.
    void update() override;

    // ---- remote control (kvn_playlist_remote.cpp) -------------------------
    // Notification ids of the transport children and the grid switches.
    static constexpr std::int32_t previous_grid_id = 1004;
    static constexpr std::int32_t next_grid_id = 1005;
    static constexpr std::int32_t first_grid_id = 1006;
    static constexpr std::int32_t go_to_start_id = 1007;
    static constexpr std::int32_t go_to_previous_id = 1008;
    static constexpr std::int32_t play_id = 1009;
    static constexpr std::int32_t pause_id = 1010;
    static constexpr std::int32_t go_to_next_id = 1011;
    static constexpr std::int32_t skip_to_next_id = 1012;
    static constexpr std::int32_t go_to_cue_id = 1014;
    static constexpr std::int32_t go_to_cue_and_play_id = 1015;
    static constexpr std::int32_t auto_play_id = 1016;
    void receive_notification(const t_widget_notification& notification) override;
    // "info": "paused", "playing" or "stopped".
    void osc_append_reply(kvn_osc_reply& reply) override;
    // "select" and a name goes to that cue; other messages set the value.
    bool osc_message(const kvn_osc_received_message& message, const std::string& id) override;
    // prefix + "/playlist/" + play_state, pause_state and every grid's
    // "playlistcontainer<i>/active_cue".
    void publish_play_state(const std::string& prefix, std::map<std::string, float>& values);
    // The "Go to cue" dialog: a cancelled dialog changes nothing.
    void ask_go_to_cue();

    bool rehearsal_mode = false;
    // The Clip Trigger settings panel's state between frames.
    kvn_trigger_panel_state trigger_panel;
    kvn_playbutton play_button;
    kvn_pausebutton pause_button;
    kvn_stepnextbutton step_next_button;
    kvn_skiptonextbutton skip_to_next_button;
    kvn_stepprevbutton step_prev_button;
    kvn_stepfirstbutton step_first_button;
    kvn_textbutton remaining_time_label;
    kvn_textbutton next_cue_time_label;
    kvn_textbutton last_cue_label;
    kvn_textbutton next_cue_label;
    kvn_internalindexforwarding_textbutton go_to_cue_button;
    kvn_internalindexforwarding_textbutton go_to_cue_and_play_button;
    kvn_textbutton timecode_label;

private:
    kvn_playlist_services& services_;
    kvn_playlistitem_registry cells_;
    std::vector<std::unique_ptr<kvn_playlistcontainer>> containers;
    std::int32_t active_container = 0;
    float zoom = 1.0f;

    static constexpr int no_play = -33;
    void add_transport_children();
    // The Go of a Play that is not a resume.
    void play_active_grid();
    // The grid switches of the notifications 1004 to 1006 and 0 .. n - 1.
    void activate_grid_by_id(std::int32_t id);
    void forwarded_value(std::int32_t id, float value);

    int scheduled_play_frame = no_play;
    bool paused = false;
    // The hold paused the playlist (and its release resumes it).
    bool hold_paused = false;
    kvn_playlist_timecode timecode;
    srt_import_settings srt_settings_;
};

// "HH:MM:SS" of a time span in milliseconds: hours not wrapped at 24, each
// field at least two digits, the milliseconds dropped.
wxString kvn_time_span_text(std::int64_t milliseconds);
