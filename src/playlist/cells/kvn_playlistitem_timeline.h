// kvn_playlistitem_timeline: the Timeline cell (type code 11, element
// "PlaylistItemTimeline"). Playing its cue starts the timeline; every frame
// the elapsed engine time (scaled by the timer receiver's warp speed) gives
// a fraction of the duration, and every receiver's widget is set to its
// curve's value there. The timeline can loop, follows the playlist's
// pause, does one of four things when its cue is left (stop_behavior), is
// scrubbed from its editor and runs out after a Timeline Stop cell below it
// asked it to stop (request_stop). A reset of the grid to a cue sets the
// widgets to what the cues above would have left.
//
// Receivers whose address does not resolve are skipped everywhere; the
// editor marks them. A widget is set only in frames in which its curve's
// position or value changed, and a value someone else set wins for the
// frame in which it is seen.
//
// GUI thread only.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <vector>

#include "clips/kvn_clip.h"
#include "foundation/system/kvn_instancecounted.h"
#include "playlist/cells/kvn_timeline_receiver.h"
#include "playlist/kvn_playlistitem.h"
#include "widgets/undo/kvn_undoable.h"

class kvn_config;
class kvn_playlistitem_panel;

struct t_playlistitem_timeline_data {
    std::int32_t duration_ms = 30000;
    bool loop = false;
    std::vector<timeline_receiver> receivers;
    // The loop mode the editor last gave a curve ("Loop type").
    std::uint32_t curve_type = 0;
    std::uint32_t stop_behavior = 2;
};

struct t_playlistitem_timeline_undoable_state {
    kvn_playlistitem_state common;
    t_playlistitem_timeline_data data;
};

class kvn_playlistitem_timeline : public kvn_playlistitem,
                                  public kvn_instancecounted<kvn_playlistitem_timeline>,
                                  public kvn_undoable<t_playlistitem_timeline_undoable_state>,
                                  public t_playlistitem_timeline_data {
public:
    static constexpr std::int32_t type_code = 11;
    static constexpr std::int64_t no_fast_start = -33;
    // What the cue exit does.
    enum stop_behavior_number : std::uint32_t {
        stop_at_last_value = 0,
        jump_to_end = 1,
        continue_to_end = 2,
        go_fast_to_end = 3,
    };
    static constexpr const char* default_address = "/kvn/track/1";

    kvn_playlistitem_timeline(kvn_playlistcontainer& grid, std::uint64_t position);
    ~kvn_playlistitem_timeline() override;

    // The editor's labels of the stop behaviours and of the loop modes, in
    // the order of their values (untranslated).
    static const std::vector<const char*>& stop_behavior_labels();
    static const std::vector<const char*>& curve_type_labels();

    // ---- the cell interface ------------------------------------------
    void draw_settings() override;
    void action() override;
    void post_action() override;
    void reset_cache() override;
    void set_paused(bool paused) override;
    std::int32_t get_remaining_ms() override { return duration_ms - position_ms; }
    void reset_runtime(std::int32_t from_cue, std::set<wxString>& column_texts) override;
    void push_undo_state() override;
    void request_stop() override { stop_requested = true; }
    wxString get_description() override;
    wxString get_title() override;
    void apply_kind_color() override;
    void update_label() override;
    void draw_progress(double& progress) override;

    bool is_running() const { return running; }
    // A run from the engine time start_ms on.
    void start_run(std::int64_t start_ms);
    // Not running, no start time.
    void end_run();

    // ---- widget operations -------------------------------------------
    void update() override;
    void store_xml(TiXmlNode* parent) override;
    void load_xml(const TiXmlElement* element, std::int32_t load_mode) override;
    void undo() override { kvn_undoable<t_playlistitem_timeline_undoable_state>::undo(); }
    void redo() override { kvn_undoable<t_playlistitem_timeline_undoable_state>::redo(); }
    t_playlistitem_timeline_undoable_state get_undo_state() override;
    void set_undo_state(t_playlistitem_timeline_undoable_state state) override;

    // ---- receivers -----------------------------------------------------
    // The receiver the curve window shows (active_receiver clamped into the
    // list); an empty list first gets the receiver of default_address.
    timeline_receiver& get_active_receiver();
    std::int32_t clamped_active_receiver() const;
    // A receiver of the address with a flat curve at the widget's default
    // value (0.5 when the address does not resolve); nothing resolved kept.
    timeline_receiver make_receiver(const wxString& address);
    // The receiver's widget, resolving its address first while its target
    // is empty; empty when the address names nothing.
    kvn_wptr<kvn_widget> resolve_receiver(std::size_t index);
    void release_receiver_target(std::size_t index);
    // The address resolved now, kept nowhere.
    kvn_wptr<kvn_widget> resolve_address_now(const wxString& address);
    // The clips of the layers that receivers of layer addresses name
    // (a layer named by several receivers gives its clip several times).
    std::vector<kvn_wptr<kvn_clip>> get_layer_clips();
    // The editor changed position_ms: a stopped timeline starts from its
    // cue's beginning; a running one pauses the playlist and shows the
    // values at the position, with the layer clips sought there.
    void seek_to_position();
    // Every running timeline of the grid reaches its end at its next frame.
    void finish_other_timelines();
    // The plot samples of every curve but the active one, in list order.
    std::vector<std::vector<float>> get_background_curves(float width_px);

    // ---- the editor (kvn_playlistitem_timeline_editor.cpp) --------------
    void draw_timeline_editor(const kvn_playlistitem_panel& panel);
    void draw_play_button();
    // quarter_width: the item width of its lower controls.
    void draw_curve_window(float quarter_width);
    // A copy of the list goes to every selected timeline cell (this one
    // included); every selected cell hears of the change; one undo step.
    void apply_receivers_to_selection(const std::vector<timeline_receiver>& list);

    // ---- run state -------------------------------------------------------
    std::int32_t position_ms = 0;
    std::int32_t active_receiver = 0;
    std::int64_t fast_start_ms = no_fast_start;
    bool stop_requested = false;
    bool running = false;
    bool curve_window_open = false;

private:
    kvn_config& config() const;
    std::int64_t engine_now() const;
    std::shared_ptr<kvn_splinecontrol> make_default_curve(float value);
    // The fraction of this frame; ends the run when it is reached.
    double run_fraction(bool paused, double active_position);
    // Sets each resolved receiver's widget from its curve at d.
    void drive_receivers(double d);
    void drive_receiver(timeline_receiver& receiver, kvn_widget& widget, double d, float marker);
    // Each resolved receiver's widget gets its curve's value at the curve's
    // own position; then every target is released.
    void apply_current_values();
    // The receiver loaded from an element holding "TimelineSpline".
    void load_receiver(const TiXmlElement& element, const wxString& address, std::int32_t load_mode);
    void apply_data_to_selection(const std::function<void(t_playlistitem_timeline_data&)>& change);
    void draw_receiver_row(std::size_t index);
    void draw_new_receiver_field();
    void draw_position_line(float w);
    void draw_transport_line(float m, float b);
    void draw_curve_controls(timeline_receiver& active, float quarter_width);
};
