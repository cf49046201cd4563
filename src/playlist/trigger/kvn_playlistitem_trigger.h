// kvn_playlistitem_trigger: the Clip Trigger cell (type code 1, element
// "PlaylistItemTrigger"). When its cue is played it puts a clip on a layer:
// the prepared preload of its place in the preload bank (media mode) or a
// clip of the shared subtitle text media (text mode). It fades the layer in,
// makes it reachable under its grid position
// ("/kvn/playlist/container/active/column/C/row/R/layer/active"), runs in
// its column, and arms conditions on the clip for its end: a fade out, the
// next cue ("auto"), the removal of the layer ("Clear on end"). At a later
// Go of its column it decides whether the clip runs on, fades or goes.
//
// The choice words (media or text, play mode, trigger mode) are held in the
// user-interface language and written to files in English. An edit of the
// settings panel reaches every selected trigger through its data record
// (apply_trigger_field_to_selection); the cell keeps its own undo history.
//
// The cell keeps no timer: delays and clip ends are one-shot widget
// conditions, evaluated once per frame (ids below). The data and file part
// is kvn_playlistitem_trigger.cpp, playing is kvn_playlistitem_trigger_play.cpp.
//
// GUI thread only.
#pragma once
#include <cstdint>
#include <vector>

#include <wx/string.h>

#include "foundation/refs/kvn_wptr.h"
#include "playlist/kvn_playlistitem.h"
#include "playlist/trigger/kvn_playlistitem_trigger_calls.h"
#include "widgets/undo/kvn_undoable.h"

class kvn_cached_media;
class kvn_clip;
class kvn_layer;
class kvn_playlistitem_panel;
class kvn_trigger_services;

// What a trigger cell stores; a base of the cell, so that an edit reaches
// every selected trigger through a run-time cast.
struct t_playlistitem_trigger_data {
    std::int32_t PreloadIndex = 1;  // 1-based preload place
    wxString PreloadIndexString;    // "1-12": a new index is drawn at every start
    std::int32_t TriggerLayer = 0;  // mirror of the preload's layer placement, not stored
    std::int32_t TriggerTrack = 0;  // mirror of the preload's track placement, not stored
    std::int32_t RepeatPlayback = 0;
    std::int32_t StartDelay = 0;  // milliseconds
    std::int32_t FadeInTime = 1000;
    std::int32_t FadeOutTime = 1000;
    std::int32_t RehearsalInTime = -33;  // -33: not set
    std::int32_t RehearsalOutTime = -33;
    wxString PreloadTitleTextString;     // subtitle text, ";" between lines
    wxString ClipPlayMode;               // "loop", "oneshot", "stop" (translated)
    wxString ClipTriggerMode;            // "default", "auto", "manual", "manual, end clip"
    wxString PreloadTriggerTextOrMedia;  // "media" or "text"
    bool ClearOnEnd = true;
};

struct t_playlistitem_trigger_undoable_state {
    kvn_playlistitem_state common;
    t_playlistitem_trigger_data data;
};

class kvn_playlistitem_trigger : public kvn_playlistitem,
                                 public kvn_undoable<t_playlistitem_trigger_undoable_state>,
                                 public t_playlistitem_trigger_data,
                                 public kvn_playlistitem_trigger_calls {
public:
    static constexpr std::int32_t type_code = 1;
    // Notification ids of the cell's one-shot conditions.
    static constexpr std::int32_t notify_clip_end = 33;
    static constexpr std::int32_t notify_clear = 34;
    static constexpr std::int32_t notify_play_next = 35;
    static constexpr std::int32_t notify_delayed_start = 36;
    static constexpr const char* layer_warning =
        "Playlist warning: cannot create layer, layer place probably already taken";

    kvn_playlistitem_trigger(kvn_playlistcontainer& grid, std::uint64_t position);
    ~kvn_playlistitem_trigger() override;

    // ---- the cell interface --------------------------------------------
    void draw_settings() override;
    void action() override;
    void post_action() override;
    void reset_cache() override;
    void prepare_play() override;
    void set_paused(bool paused) override;
    std::int32_t get_remaining_ms() override;
    kvn_wptr<kvn_widget> resolve_address(wxStringTokenizer& tokens) override;
    void push_undo_state() override;
    wxString get_description() override;
    wxString get_title() override;
    void apply_kind_color() override;
    void update_label() override;
    void draw_overlay() override { rehearsal_key(); }
    void draw_progress(double& progress) override;
    void on_stop() override;
    void receive_notification(const t_widget_notification& notification) override;

    // ---- the trigger calls ---------------------------------------------
    kvn_wptr<kvn_layer> get_layer() override { return clip_layer; }
    void play_next_at_clip_end() override;
    std::int32_t get_preload_index() const override { return PreloadIndex; }
    wxString get_clip_trigger_mode() const override { return ClipTriggerMode; }

    // ---- playing ---------------------------------------------------------
    void set_layer(kvn_wptr<kvn_layer> layer) { clip_layer = std::move(layer); }
    // The container stops the running triggers of the cell's column; true
    // when a clip was stopped.
    virtual bool stop_column_clips();
    // Starts the clip now.
    virtual void trigger_clip();
    // The rehearsal in and out marks over the cell.
    virtual void rehearsal_key();
    // The clip the layer holds; empty when none runs.
    kvn_wptr<kvn_clip> get_running_clip() const;
    // The clip reached its end less the fade-out time.
    void on_clip_end();
    // The key points saved from the clip at a rehearsal start (-33: none).
    float get_saved_key_in() const { return saved_key_in; }
    float get_saved_key_out() const { return saved_key_out; }
    // The bar of the cell's progress (0..1, 0: none) and whether the
    // preload's decoders are ready (none: no mark).
    struct progress_marks {
        double bar = 0.0;
        int decoder_mark = 0;  // 0 none, 1 ready (green), -1 not ready (red)
    };
    progress_marks get_progress_marks();
    // The rehearsal marks as fractions of the cell width; none outside
    // rehearsal mode, without a preload or with a preload of no length.
    bool get_rehearsal_marks(double& in_fraction, double& out_fraction);

    // ---- data, file and undo ---------------------------------------------
    void store_xml(TiXmlNode* parent) override;
    void load_xml(const TiXmlElement* element, std::int32_t load_mode) override;
    void undo() override { kvn_undoable<t_playlistitem_trigger_undoable_state>::undo(); }
    void redo() override { kvn_undoable<t_playlistitem_trigger_undoable_state>::redo(); }
    t_playlistitem_trigger_undoable_state get_undo_state() override;
    void set_undo_state(t_playlistitem_trigger_undoable_state state) override;
    // Mode record or initial_state; needs a strong owner.
    void store_undo_state(kvn_undo_mode mode);
    std::size_t stored_undo_states() const { return undo_history.size(); }
    void set_text_or_media(wxString text) { PreloadTriggerTextOrMedia = std::move(text); }
    void set_trigger_mode(wxString text) { ClipTriggerMode = std::move(text); }
    // Text mode; the next trigger panel drawn opens the subtitle editor.
    void make_subtitle();
    bool is_media_mode() const;

    // ---- texts (kvn_playlistitem_trigger_texts.cpp) -------------------------
    // The lines about a media: file, size, length, video and audio; one line
    // break without a media.
    static wxString media_info_text(kvn_playlistitem_trigger* cell, kvn_cached_media* media);
    // The layer's values as the description shows them; empty without one.
    static wxString describe_layer(const kvn_wptr<kvn_layer>& layer);

    // ---- settings panel (kvn_playlistitem_trigger_panel.cpp) ------------------
    void draw_trigger_tab(kvn_playlistitem_panel& panel);
    // The multiline subtitle editor of that size; true when Enter committed
    // the text to the selection.
    bool edit_subtitle_text(float width, float height);
    // Play and pause, the shown clip's time, rehearsal points and the
    // position slider; nothing without media.
    void draw_clip_transport(kvn_playlistitem_panel& panel);
    // Pauses the playlist (autopause) or restores the clip's speed, then
    // moves the clip to the time. An empty clip throws "Null pointer".
    void seek_shown_clip(const kvn_wptr<kvn_clip>& clip, std::int32_t ms);

    // The choice lists of the settings panel, in the user-interface language.
    std::vector<wxString> play_mode_choices;
    std::vector<wxString> trigger_mode_choices;
    std::vector<wxString> layer_choices;
    std::vector<wxString> track_choices;

private:
    kvn_trigger_services& trigger_services() const;
    // The preload of PreloadIndex; empty when none.
    kvn_wptr<kvn_clip> find_preload() const;
    // PreloadIndex drawn from PreloadIndexString when that is set.
    void draw_preload_index();
    // The clip of the mode on its layer (clip_layer); the fade-in target in
    // target_opacity. False when nothing was started and nothing is to say.
    bool start_media_clip(double& target_opacity);
    bool start_text_clip(double& target_opacity);
    void fade_layer(double from, double to, std::int32_t duration_ms);
    void arm_end_conditions(kvn_clip& clip, bool has_media_end);
    // The cue exit's search below the cell; true when a later trigger of
    // the column takes over (the clip keeps running).
    bool later_trigger_takes_over(std::uint32_t column, std::uint32_t cue) const;
    void stop_path();
    std::int64_t now_ms() const;
    // The panel's parts.
    void draw_preload_choice(kvn_playlistitem_panel& panel, const kvn_wptr<kvn_clip>& preload);
    void draw_preload_index_fields();
    void draw_timing_rows(bool media, bool with_preload);
    void draw_placement_rows();
    void draw_mode_rows();
    void draw_rehearsal_fields(float width, float frame_duration, double frames, double length);
    void draw_position_slider(const kvn_wptr<kvn_clip>& shown, std::int32_t& position_ms, double length);
    void draw_rehearsal_brackets(double length, float pad);
    void move_rehearsal_point(bool in_point, std::int32_t value);
    bool autopause();

    kvn_wptr<kvn_layer> clip_layer;
    float saved_key_in = -33.0f;
    float saved_key_out = -33.0f;
};

// Writes value into the field of every selected trigger's record, tells
// every selected cell of the change and marks the edit for the undo commit.
template <class T>
void apply_trigger_field_to_selection(kvn_playlistcontainer& grid, T t_playlistitem_trigger_data::*field,
                                      const T& value);
