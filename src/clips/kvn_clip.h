// kvn_clip: one media item being played. The clip owns its controls as
// child widgets (KeyIn, KeyOut, Position, Speed, Mode, Play, the finalizer
// and library receivers, Cascading, Channels, AudioFade), keeps a plain
// pointer to its media (owned by the global media cache) and registers
// with it as a user for as long as it holds it, and keeps the set of
// layers that show it.
//
// The play clock: once per frame update_play_position advances the anchor
// (the current position, a fraction 0..1 of the media) through the clock
// record kvn_calcframe, by speed = Speed value x 10 - 5 and the play mode
// (Mode value x 7, kvn_clip_play_modes). Key in, key out and position are
// fractions of the media too. Without media every clock operation does
// nothing and the getters answer 0.
//
// Clips live in the widget registry, which owns them; a clip made without
// one (tests of the media users) keeps its controls detached. The controls
// that size their text by the screen (the label, the add and delete
// buttons, the settings panel and the audio channel routing "Channels")
// are made only when a main frame is registered too, as it always is in
// the program.
//
// Rendering: once a frame the clip draws its media through the media's
// shader (or a shader override, or the slow-motion shader), then through
// its effect chain (effect_names, "0-No-Effect" entries skipped) and, once
// a colour or blur control was used, the finalizer, all through the
// installed effect renderer; the layers and previews read the result. The
// chain's slot combos and buttons are made with the panel widgets.
//
// The clip answers the remote-control address grammar
// (kvn_address_clip): "channel/n" below it reaches output channel n - 1 of
// its routing, and messages to "clip/media" go to its media. Remote
// commands: "clipinfo" (old form of "info"), "clear", "preview", and any
// other text as a media file name; a number sets the clip's value.
//
// Threads: GUI thread. The wrap flag is also taken by a decoder thread.
#pragma once
#include <wx/arrstr.h>
#include <wx/string.h>

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "clips/addresses/kvn_address_clip.h"
#include "clips/audio/kvn_clip_audiochannels_source.h"
#include "clips/kvn_calcframe.h"
#include "clips/kvn_clip_sync_snapshot.h"
#include "clips/kvn_previewable.h"
#include "foundation/math/kvn_color.h"
#include "media/kvn_syncmaster.h"
#include "widgets/kvn_widget.h"
#include "widgets/pivots/kvn_pivot.h"

class kvn_addbutton;
class kvn_cached_media;
class kvn_choice;
class kvn_combo;
class kvn_clip_playbutton;
class kvn_clip_services;
class kvn_clip_audiochannels;
class kvn_deletebutton;
class kvn_effect_renderer;
class kvn_ioreceiver_widget;
class kvn_ioreceiver_widget_indexed;
class kvn_panel;
class kvn_slider;
class kvn_textbutton;
class TiXmlElement;

class kvn_clip : public kvn_pivot,
                 public kvn_address_clip,
                 public kvn_syncmaster,
                 public kvn_previewable,
                 public kvn_clip_audio_source {
public:
    // Target indices of the children.
    static constexpr std::int32_t play_index = 0;
    // Effect slot k (combo and button) notifies with first_fx_slot_index + k.
    static constexpr std::int32_t first_fx_slot_index = 10;
    static constexpr std::int32_t fx_slot_count = 4;
    static constexpr std::int32_t mode_index = 1;
    static constexpr std::int32_t speed_index = 2;
    static constexpr std::int32_t key_in_index = 3;
    static constexpr std::int32_t key_out_index = 4;
    static constexpr std::int32_t position_index = 5;
    static constexpr std::int32_t panel_index = 23;
    static constexpr std::int32_t delete_index = 29;
    static constexpr std::int32_t add_index = 31;
    static constexpr std::int32_t audio_fade_index = 34;
    static constexpr std::int32_t red_index = 35;
    static constexpr std::int32_t effectbank_index = 39;
    static constexpr std::int32_t file_index = 40;
    static constexpr std::int32_t folder_index = 41;
    // Any notification with this index raises the clip in the Live Editor.
    static constexpr std::int32_t raise_index = 42;
    // The output channels of the routing report their changes under this
    // index: the clip hands the routing to the media (a remote
    // "channel/n" value, a link made in the panel).
    static constexpr std::int32_t audio_channel_index = 1000;

    // The millisecond values conditions read.
    struct time_values {
        float frame_duration = 0.0f;
        // The frame duration as the conditions' parser reads it.
        double one_frame = 0.0;
        double progress = 0.0;
        double position = 0.0;
        double begin = 0.0;
        double end = 0.0;
    };

    // The services stay with the clip for its life (they must outlive it).
    explicit kvn_clip(kvn_clip_services& services);
    // Leaves the media it holds, drops its effect parameters and its sync
    // queue.
    ~kvn_clip() override;

    int get_type_id() const override;
    // What the clip asks of the program (also for the layers that show it).
    kvn_clip_services& get_services() const { return services; }
    void receive_notification(const t_widget_notification& notification) override;
    // Loads the first of the names (not rewinding); answers true.
    bool drop_files(const std::set<wxString>& names) override;
    // Retries a pending media name, then the widget's own update.
    void update() override;

    // ---- model ---------------------------------------------------------
    // Defaults: keys 0..1, position 0, speed 1, mode 0.2, playing, no media.
    void reset();
    // Leaves the old media and takes the new one (null: none); with rewind
    // the anchor goes back to key in.
    virtual void set_media(kvn_cached_media* new_media, bool rewind = true);
    kvn_cached_media* get_media() const { return media; }
    // For a clip that leaves for good while its deletion waits for the
    // frame's end: the media lets go of it now (a movie's decoder and its
    // threads end here), so that many clips replaced within one frame never
    // hold a decoder each. The clip stays, without media.
    void release_media();
    // Opens the file through the media cache and takes it.
    virtual void load_media_file(const wxString& name, bool rewind);
    // Keeps a name that cannot be opened yet and, with retry, retries it
    // every frame; once it opens, the media reads its settings from the
    // "media" child of a copy of the element (when one is given and has it).
    // Without retry the name is only kept, so that the clip is stored with
    // it again.
    void set_pending_media(const wxString& name, const TiXmlElement* element = nullptr, bool retry = true);
    wxString get_unloaded_media_name() const { return pending_name; }
    virtual void load_media_from_library_index();
    // "Clip: '+' creates a Layer", or the hint of the media's kind.
    virtual void update_help_text();
    const wxString& get_help_text() const { return help_text; }
    void set_label(const wxString& text) override;
    virtual void set_label_number(float number);
    virtual void set_label_index(int number);
    wxString get_label() const override;
    // Adds or removes a layer (any widget that shows the clip); answers the
    // layer count, or 0 when the last layer left without Shift and the
    // clip was removed from the Live Editor.
    int set_in_layer(const kvn_wptr<kvn_widget>& layer, bool add);
    int get_layer_count() const { return static_cast<int>(layer_users.size()); }
    // True when one of its layers is on the active track.
    bool is_on_active_track() const;
    void copy_from(kvn_clip& other, bool copy_oneshot_speed);
    // True when the element's "movie" attribute names the same file as the
    // media (both absolute against the working folder, dots dropped,
    // symbolic links resolved where the file exists, case kept).
    bool matches_media_xml(const TiXmlElement& element) const;

    // ---- the "Clip" element -----------------------------------------------
    // Appends the clip's "Clip" element to the parent.
    void store_xml(TiXmlNode* parent) override;
    // Reads a "Clip" element; the load mode goes to the children and the
    // media.
    void load_xml(const TiXmlElement* element, std::int32_t load_mode) override;
    // Pieces of the element, shared with the preload clip: "movie" and
    // "media"; "fxbatch"; and the audio items (the volume factor, the
    // routing with "asio_index_channel", the cascading flag), each group
    // written when its switch is on.
    void store_media_xml(TiXmlElement* element) const;
    void store_fxbatch_xml(TiXmlElement* element);
    void store_audio_xml(TiXmlElement* element, bool fade, bool routing, bool cascade) const;
    void load_media_xml(const TiXmlElement* element, std::int32_t load_mode);
    void load_fxbatch_xml(const TiXmlElement* element, std::int32_t load_mode);
    void load_audio_xml(const TiXmlElement* element);

    // ---- decoder synchronisation (any thread) --------------------------
    // The volume factor, times (when cascading) the lowest level of the
    // layers, their tracks and the master output; 0 on no layer while
    // "silent_if_no_layer" is set.
    double update_audio_level() override;
    // Takes the wrap flag: after a wrap the jump goes to the key the clip
    // starts again from.
    void get_sync_position(double& time_ms, double& jump_ms, double& frame) override;
    // GUI thread: publishes what the two answers read.
    void publish_sync_snapshot();
    // GUI thread: hands the routing to the media.
    void apply_audio_routing();
    // The "Cascading" choice is on (value above 0.5).
    bool is_cascading() const;
    void set_cascading(bool on);

    // ---- audio channel routing -----------------------------------------
    // The routing ("Channels"); null while the clip has none (see above).
    kvn_clip_audiochannels* get_audio_channels() const { return channels.get(); }
    // The output channel at the 0-based index; none outside the routing.
    kvn_wptr<kvn_widget> get_audio_channel(std::int32_t index) const;
    // The media's channel count when it reports audio, else 0.
    int get_audio_source_channel_count() const override;
    // The routing's attribute on the clip's element; reading it hands the
    // routing to the media and answers whether the element had it.
    void store_audio_routing_xml(TiXmlElement* element) const;
    bool load_audio_routing_xml(const TiXmlElement* element);

    // ---- address grammar -------------------------------------------------
    // The slots are the slot combos; each of these first makes the panel
    // widgets (create_panel_widgets), so a clip whose panel was never drawn
    // is reached all the same.
    std::int32_t get_effect_slot_count() override;
    std::int32_t get_selected_effect_slot() override;
    kvn_wptr<kvn_widget> get_effect(std::int32_t slot) override;
    kvn_wptr<kvn_widget> get_effect_param_widget(std::int32_t slot, std::int32_t index) override;
    // The clip's colour picker number index of the slot's effect.
    kvn_wptr<kvn_widget> get_effect_color_widget(std::int32_t slot, std::int32_t index) override;
    kvn_wptr<kvn_widget> get_output_channel(std::int32_t index) const override { return get_audio_channel(index); }

    // ---- remote control ----------------------------------------------
    // A message to the clip's address or its "media" below it (see the
    // file comment); true when handled.
    bool osc_message(const kvn_osc_received_message& message, const std::string& id) override;
    // Answers message with the clip's info reply (nothing when the message
    // came by no OSC object).
    void send_clip_info(const kvn_osc_received_message& message, const std::string& id);
    // Frame count, width, height, frame duration in whole ms (int32 each,
    // 0 without media), "cachecomplete" or "notcachecomplete", the media's
    // full path in UTF-8 (both "empty" without media).
    void osc_append_reply(kvn_osc_reply& reply) override;
    // The base's condition (always dropped after it held once), with the
    // clip's millisecond operands progress_as_ms, position_as_ms,
    // begin_as_ms, end_as_ms and one_frame_in_ms.
    void parse_condition(const wxString& text, const kvn_wptr<kvn_widget>& target, std::int32_t number,
                         bool once) override;
    // The clip's remote state below prefix: keyin, keyout, speed, position,
    // mode (values 0..1), then, with slot combos, "effect/<slot>" for each
    // slot of the chain with the effect's parameters below it
    // ("effect/<slot>/param/<n>").
    void collect_values(const std::string& prefix, std::map<std::string, float>& values) const;

    // ---- Live Editor -----------------------------------------------------
    // The preload clip answers true when it drops its own reference.
    virtual bool drop_reference() { return false; }
    // The preload clip adds its own settings to the panel.
    virtual void draw_extra_settings() {}
    // The settings panel takes its largest size again; answers its height
    // (0 without a panel).
    float update_panel_layout();
    // Pixel position in the Live Editor, x in the low 32 bits, kept as the
    // card's canvas position; the pivot goes to (15 - (30 / w) * 10, 15),
    // w the editor's width (it stays where it is while the editor has
    // none).
    void set_canvas_position(std::uint64_t packed_pixels);
    // The card's top-left corner in canvas units.
    std::pair<float, float> get_canvas_position() const { return canvas_position; }
    void set_canvas_position(std::pair<float, float> position) { canvas_position = position; }
    // The settings panel is shown beside the card (it follows the card's
    // collapsing header every frame).
    bool panel_expanded = false;

    // ---- the card in the Live Editor (kvn_clip_live_item.cpp) -------------
    // The card's side at zoom 1: 300 pixels times the DPI scale.
    static float live_card_unit();
    // Draws the card inside the Live Editor's ImGui window at the zoom
    // (zx, zy) with the canvas origin (ox, oy) (window pixels): frame,
    // picture, header with the label and the "-" and "+" buttons, the
    // transport row, the settings panel when expanded; a press raises the
    // card, a drag moves it (kept on the canvas), a double click centres
    // the view on it, and with Shift held the picture is a drag source.
    // Draws nothing at a zoom that is not a positive number.
    void draw_live_editor_item(float zoom_x, float zoom_y, float origin_x, float origin_y);
    // The clip's picture (the preview texture, or the output texture)
    // fitted into an image button of that size at 90 %; without media, a
    // picture of no size or a box of no size, an empty black image. True
    // when the picture was clicked.
    bool draw_preview_image(float size_x, float size_y, bool use_preview_texture);
    // The card's transport row (kvn_clip_transport.cpp).
    void draw_transport(const std::string& id_suffix);
    // ---- settings panel (kvn_clip_settings_panel.cpp) ----------------------
    // The tab bar "clip_fxpanel": Media, Shaders, Audio, then the tabs the
    // clip's kind adds (draw_extra_settings). The suffix keeps the ImGui
    // items of different clips apart.
    void draw_fx_panel(const std::string& id_suffix);
    // "Open ", "Live Media", the rich-text choice, and with media its
    // information lines and, where the media can reload, "Reload media".
    void draw_media_tab(const std::string& id_suffix);
    // The media's name, size and length lines, then its video and audio
    // lines (computed once per media); nothing without media.
    void draw_media_info();
    // The routing's outputs, "Clip", then with audio the media channels,
    // wires, the volume fader and "Cascaded Fade"; else "No Audio".
    void draw_audio_tab(const std::string& id_suffix);
    // The media combos show what belongs to the current media.
    void sync_media_combos();
    // Notification indices of the media combos.
    static constexpr std::int32_t live_media_index = 24;
    static constexpr std::int32_t subtitle_index = 25;
    static constexpr std::int32_t richtext_index = 26;
    kvn_combo* get_live_media_combo() const;
    kvn_combo* get_richtext_combo() const;
    const std::vector<kvn_wptr<kvn_textbutton>>& get_media_info_lines() const { return media_info_lines; }
    // "-": without layers the clip leaves the Live Editor; otherwise every
    // layer that shows it fades out and leaves its track, and the card
    // stays when the last of them has gone.
    void fade_out_layers();
    // "+": a new layer in the first free slot of the active track, with
    // its default fade-in; nothing when the track is full.
    void play_on_new_layer();

    // ---- transport row (kvn_clip_transport.cpp) ---------------------------
    // The clock's key-out jump: anchor := KeyOut - min(L x 0.5, 5000) / L,
    // L = get_length_ms (5 s, or half the clip, before key out), then a
    // seek. Without media or at a length of 0 nothing happens.
    void jump_before_key_out();
    // The key menu's entries: the anchor becomes key in (key out pushed
    // along) or key out (key in pulled along, then the jump before key out).
    void copy_anchor_to_key_in();
    void copy_anchor_to_key_out();

    // ---- the clip as a pivot in the Live Editor (kvn_clip_pivot.cpp) --------
    // The pivot's handling, then: a press keeps the scale and raises the
    // clip; a release inside the editor's central 60 % gives scale 1 (else
    // 0.3) and offers the clip to the widget under the pointer; kind 14
    // takes the clip back to where its drag started; a move over the
    // status field takes a clip on no layer out of the Live Editor.
    void handle_mouseevent(const t_widget_mouse_event& event) override;
    // The clip dropped on a widget: false for none or itself; the status
    // field and the editor keep it where it was dropped; a layer or the
    // layer manager plays it on the active track at the layer index (0:
    // the first free slot); for every other kind the clip goes back to
    // where its drag started.
    virtual bool accept_drop(const kvn_wptr<kvn_widget>& widget, std::int32_t layer_index);
    // OpenGL: the outline at the drag start, then the clip in its place.
    void draw() override;
    // OpenGL: the outline, red for the clip of the active track's selected
    // layer, the highlight colour at scale 0.3, else light grey.
    void draw_outline() override;
    // OpenGL: the label, the delete button (enabled only on no layer) and
    // the add button along the clip's top edge.
    virtual void draw_overlay_controls();
    float get_press_scale() const { return press_scale; }
    // The highlight colour of active clips and of clips left outside the
    // editor's central area.
    static const kvn_color& live_highlight_color();

    // ---- rendering -----------------------------------------------------
    // Draws the media through its shader and the clip's effects into the
    // output texture, once per frame however many layers show the clip.
    virtual void render_effects();
    // The texture of the last render (0 before the first).
    unsigned get_output_texture() const { return output_texture; }
    // The output texture, or the media's placeholder for it (a sound file's
    // loudspeaker).
    unsigned get_display_texture();
    // Renders, then draws the display texture into the preview.
    void update_preview(kvn_preview_size size, bool with_shading) override;
    // Not empty: replaces the media's shader (the playlist's frame step).
    void set_shader_override(const wxString& name) { shader_override = name; }
    const wxString& get_shader_override() const { return shader_override; }
    // The finalizer pass runs from the first use of a colour or blur control.
    bool is_finalizer_active() const { return finalizer_active; }

    // ---- effect chain --------------------------------------------------
    // The name of an empty effect slot.
    static const wxString& no_effect_name();
    // The last pass, with the clip's colour and blur controls.
    static const wxString& finalizer_effect_name();
    const std::vector<wxString>& get_effect_names() const { return effect_names; }
    void set_effect_names(std::vector<wxString> names) { effect_names = std::move(names); }
    std::int32_t get_selected_fx_slot() const { return selected_fx_slot; }
    // One "0-No-Effect", slot 0 selected, every slot combo on "0-No-Effect".
    void clear_effects();
    // Each slot combo shows its entry's name (nothing for an unknown name).
    void sync_effect_combos();
    // Takes the other clip's chain. (Parameter values come with the effect
    // manager.)
    void copy_effects_from(const kvn_clip& other);
    // "active": the selected slot; else a slot number from 1. -33 for
    // anything that is not an entry with a slot combo.
    std::int32_t resolve_effect_index(const wxString& selector);
    kvn_wptr<kvn_combo> get_effect_by_selector(const wxString& selector);
    kvn_wptr<kvn_combo> get_effect_at(std::int32_t index);
    kvn_wptr<kvn_combo> get_selected_effect();
    kvn_wptr<kvn_widget> get_effect_parameter(const wxString& selector, std::int32_t n);
    // Makes the panel's effect slot combos and buttons once.
    void create_panel_widgets();
    const std::vector<kvn_wptr<kvn_combo>>& get_fx_slot_combos() const { return fx_slot_combos; }
    const std::vector<kvn_wptr<kvn_textbutton>>& get_fx_slot_buttons() const { return fx_slot_buttons; }

    // ---- effect slots panel (kvn_clip_shaders_tab.cpp) --------------------
    // The Shaders tab: the filter (a check box, its text, remembered in the
    // configuration, and a cross that empties it), the four effect slots
    // (selector button and combo; the selected slot's button dark red) and
    // the parameter widgets of the selected slot's effect. Nothing before
    // the panel widgets exist. While the filter has a text, the selected
    // slot's combo lists the clip's own filtered effects: the matching
    // names, after the slot's current effect when that does not match.
    void draw_shaders_tab(const std::string& id_suffix);
    const wxString& get_shader_filter() const { return shader_filter; }
    bool is_shader_filter_enabled() const { return shader_filter_enabled; }
    void set_shader_filter_enabled(bool on) { shader_filter_enabled = on; }
    const std::shared_ptr<wxArrayString>& get_filtered_effect_names() const { return filtered_effect_names; }

    // ---- clock ---------------------------------------------------------
    void update_play_position();
    double get_clip_time();
    void apply_speed();
    void seek_media();
    void on_control_changed(std::int32_t child_index);
    double get_position() const { return anchor; }
    void set_position(double fraction) { anchor = fraction; }
    void seek(double fraction);
    float get_current_frame() const { return current_frame; }
    double get_speed() const;
    void set_speed(float speed);
    void restore_speed();
    bool is_speed_zero() const;
    double get_key_in() const;
    double get_key_out() const;
    void set_key_in(double value);
    void set_key_out(double value);
    float get_key_in_frame() const;
    float get_key_out_frame() const;
    float get_length_ms() const;
    double compute_length_ms() const;
    float get_remaining_ms() const;
    void set_position_ms(double ms);
    void set_key_in_ms(double ms);
    void set_key_out_ms(double ms);
    void rewind_to_key_in();
    wxString get_play_mode_name() const;
    void set_play_mode(const wxString& name);
    bool is_oneshot() const;
    void play();
    void pause();
    void set_stopped(bool stopped);
    void slider_pos_advance(int frames, std::uint64_t duration_ms, int kind);
    virtual bool collect_prefetch_frames(std::vector<std::int32_t>& frames, int seconds);
    void update_time_values();
    // The Mode slider's caption, "Mode:" and the mode name.
    void update_mode_caption();

    // The clock's own state (read by the clock record and the decoder
    // synchronisation).
    double get_start_time() const { return start_time; }
    std::int32_t get_time_origin() const { return time_origin; }
    double get_oneshot_speed() const { return oneshot_speed; }
    void set_oneshot_speed(double speed) { oneshot_speed = speed; }
    bool get_wrap_flag() const { return wrap_flag.load(); }
    void set_wrap_flag() { wrap_flag.store(true); }
    // Clears the flag and answers what it was (the decoder's side).
    bool take_wrap_flag() { return wrap_flag.exchange(false); }
    const time_values& get_time_values() const { return times; }
    const std::string& get_sync_key() const { return sync_key; }
    bool is_playing() const;
    const kvn_calcframe& get_clock() const { return clock; }

    kvn_slider& key_in_slider() const { return *key_in; }
    kvn_slider& key_out_slider() const { return *key_out; }
    kvn_slider& position_slider() const { return *position; }
    kvn_slider& speed_slider() const { return *speed; }
    kvn_slider& mode_slider() const { return *mode; }
    kvn_slider& audio_fade_slider() const { return *audio_fade; }
    kvn_choice& cascading_choice() const { return *cascading; }
    // The label's button (null without a main frame).
    kvn_textbutton* label_widget() const { return label_button.get(); }
    kvn_addbutton* add_widget() const { return add_button.get(); }
    kvn_deletebutton* delete_widget() const { return delete_button.get(); }
    kvn_panel* settings_panel() const { return panel.get(); }

protected:
    unsigned output_texture = 0;
    std::vector<wxString> effect_names;
    std::vector<kvn_wptr<kvn_combo>> fx_slot_combos;
    std::vector<kvn_wptr<kvn_textbutton>> fx_slot_buttons;
    std::int32_t selected_fx_slot = 0;
    bool finalizer_active = false;
    bool panel_widgets_created = false;
    // ---- settings panel widgets ----
    kvn_wptr<kvn_combo> live_media_combo;
    kvn_wptr<kvn_combo> subtitle_combo;
    kvn_wptr<kvn_combo> richtext_combo;
    kvn_wptr<kvn_textbutton> open_button;
    kvn_wptr<kvn_textbutton> reload_button;
    std::vector<kvn_wptr<kvn_textbutton>> media_info_lines;
    wxString shader_override;
    // The frame counter at the last render.
    std::int32_t render_frame = -33;
    std::unique_ptr<kvn_clip_playbutton> play_button;
    std::unique_ptr<kvn_slider> mode;
    std::unique_ptr<kvn_slider> speed;
    std::unique_ptr<kvn_slider> key_in;
    std::unique_ptr<kvn_slider> key_out;
    std::unique_ptr<kvn_slider> position;
    std::vector<std::unique_ptr<kvn_ioreceiver_widget>> finalizer_receivers;  // Red, Green, Blue, Blur
    std::unique_ptr<kvn_ioreceiver_widget_indexed> effectbank;
    std::unique_ptr<kvn_ioreceiver_widget_indexed> library_file;
    std::unique_ptr<kvn_ioreceiver_widget_indexed> library_folder;
    std::unique_ptr<kvn_choice> cascading;
    std::unique_ptr<kvn_clip_audiochannels> channels;
    std::unique_ptr<kvn_slider> audio_fade;
    std::unique_ptr<kvn_addbutton> add_button;
    std::unique_ptr<kvn_deletebutton> delete_button;
    std::unique_ptr<kvn_panel> panel;
    std::unique_ptr<kvn_textbutton> label_button;
    wxString label_text;
    wxString help_text;
    std::pair<float, float> canvas_position{0.0f, 0.0f};
    // The pivot scale at the last press.
    float press_scale = 1.0f;

    std::int32_t library_folder_number = 0;
    std::int32_t library_file_number = 0;
    std::set<kvn_wptr<kvn_widget>> layer_users;

private:
    friend class kvn_calcframe;

    // ---- transport row (kvn_clip_transport.cpp) ---------------------------
    // The row's parts, in their order.
    void draw_transport_play_button();
    void draw_transport_mode_combo(const std::string& id_suffix);
    void draw_transport_range_bar(const std::string& id_suffix, float width, float p);
    void draw_transport_key_menu(const std::string& popup);
    void draw_transport_key_fields(const std::string& id_suffix, std::int32_t frames, float duration);
    void draw_transport_speed();
    // The row's labels for an id suffix, made once per suffix (the language
    // is chosen at start-up).
    void update_transport_labels(const std::string& id_suffix);
    std::string transport_labels_suffix;
    wxString transport_play_label;
    std::string transport_speed_label;

    // The clock record's view: whether the clock may move (a media with
    // frames of some duration).
    bool clock_can_move() const;
    // Clamps a position into the key range, key out first.
    double clamp_to_keys(double fraction) const;
    // Writes the Position slider without the write coming back as a seek.
    void show_position(double fraction);
    void repair_key_range();
    void set_playing(bool playing);
    void create_children();
    void create_receivers();
    // The label, add and delete buttons, panel and routing.
    void create_screen_children();
    // Kind-1 (value change) notifications of the buttons.
    void on_button_notification(std::int32_t index);
    // The routing follows the media (rebuild) and goes to it.
    void refresh_audio_routing();
    // Takes the other clip's routing (sent with the rest of the copy).
    void copy_audio_routing(const kvn_clip& other);
    // A change of one output channel (not while the clip itself changes
    // the whole routing) goes to the media.
    void on_audio_channel_changed(float kind);
    bool routing_quiet = false;

    // A media file name sent by remote control: opened through the media
    // cache when the name passes the remote check, else the clip is left
    // without media.
    void load_remote_media(const std::string& name);
    // The parameter values of the effect in the slot, below key.
    void collect_effect_values(std::size_t slot, const std::string& key, std::map<std::string, float>& values) const;

    // Rendering steps: the media through its shader, then the chain.
    void render_with_media(kvn_effect_renderer* renderer, bool multi);
    void render_effect_chain(kvn_effect_renderer& renderer, bool raw, double width, double height);
    // One pass; a pass that answers no picture keeps the texture so far.
    void apply_pass(kvn_effect_renderer& renderer, kvn_cached_media* pass_media, const wxString& name, double width,
                    double height);
    // The media plays slowly enough for its slow-motion shader.
    bool uses_slow_motion(bool multi) const;
    // The media goes straight to the first effect (no media shader pass).
    bool hands_media_to_first_effect(bool multi) const;
    // The shader of the media pass (the override first when asked and set);
    // empty when the media goes straight to the first effect.
    wxString choose_media_shader(bool multi, bool with_override = true) const;
    // Notifications of the chain: slot combos, Effectbank, the colour and
    // blur receivers. True when the index was one of them.
    bool on_effect_notification(std::int32_t index, int kind, float value);
    void on_fx_slot_changed(std::int32_t slot);
    void on_effectbank(float value);
    void on_finalizer_control(std::int32_t control, float value);
    void destroy_panel_widgets();
    // ---- settings panel (kvn_clip_settings_panel.cpp) ----
    void create_media_panel_widgets();
    void destroy_media_panel_widgets();
    // The media is replaced: its information lines go; rich text gone
    // sets the rich-text choice back to "New Richtext".
    void forget_media_panel_state(const kvn_cached_media* old_media);
    // A choice of a media combo (24, 25, 26).
    void on_media_combo_chosen(std::int32_t index);
    void open_named_media(const wxString& name);
    void choose_richtext();
    void reload_current_media();
    void open_media_with_dialog();
    void draw_audio_fader(const std::string& id_suffix);
    // The full name line and what is shown of it (cut when too wide).
    wxString media_name_line();
    wxString fitted_name_line(const wxString& full, bool& cut) const;
    std::vector<wxString> media_info_texts(const wxString& name_line);
    // The chain has an effect (not "0-No-Effect") at that slot.
    bool slot_holds_effect(std::int32_t slot) const;

    // ---- effect slots panel ----------------------------------------------
    // The filter's row; true when its text or switch changed.
    bool draw_shader_filter();
    // Rebuilds the filtered effects (for a filter text) from the full list
    // when the text, the selected slot's effect or the list changed; true
    // when they changed.
    bool refresh_filtered_effects(const std::shared_ptr<wxArrayString>& all, const wxString& selected_name);
    void draw_fx_slot(std::size_t slot, bool filter_changed, const std::shared_ptr<wxArrayString>& all);
    void draw_fx_parameters(const std::string& id_suffix, const wxString& name);
    // The chain's entry at the slot, "0-No-Effect" past its end.
    const wxString& effect_name_at(std::int32_t slot) const;
    wxString shader_filter;
    bool shader_filter_enabled = false;
    std::shared_ptr<wxArrayString> filtered_effect_names = std::make_shared<wxArrayString>();
    // What the filtered effects were made from.
    wxString filtered_for_text;
    wxString filtered_for_name;
    // The version of the full list (see kvn_clip_shaders_tab.cpp) they were
    // made from; 0: none yet.
    std::uint64_t filtered_from_version = 0;

    // The card's parts.
    void draw_live_card_frame(float outer_width, float height);
    bool draw_live_card_preview(const std::string& suffix, float width, float height, float zoom_x);
    void draw_live_card_header(const std::string& suffix, float width, float header_height, float zoom_x);
    // The transport row's child, or the settings panel's, at (x, y) in the
    // card.
    void draw_live_card_child(const std::string& suffix, float x, float y, float width, float height, float zoom_x,
                              bool fx_panel);
    void raise_when_pressed();
    void move_with_drag(float zoom_x, float zoom_y);
    // The selected layer of the active track shows this clip.
    bool is_in_selected_layer();
    // A layer leaving through the card's own "-" (the card stays).
    bool take_minus_leaving(const kvn_wptr<kvn_widget>& layer);

    // Where the card's drag began.
    std::pair<float, float> live_drag_start{0.0f, 0.0f};
    // The layers that leave through the card's "-".
    std::vector<kvn_wptr<kvn_widget>> minus_leaving;
    // The card held ImGui's active item at its last drawing.
    bool live_card_held = false;

    kvn_clip_services& services;
    kvn_cached_media* media = nullptr;
    wxString pending_name;
    std::unique_ptr<TiXmlElement> pending_element;
    bool pending_retry = true;

    double anchor = 0.0;
    double start_time = 0.0;
    std::int32_t time_origin = 0;
    float current_frame = 0.0f;
    std::atomic<bool> wrap_flag{false};
    double oneshot_speed = 1.0;
    float remembered_mode_value = 0.0f;
    wxString remembered_mode_name;
    std::string sync_key;
    time_values times;
    kvn_clip_sync_snapshot sync_snapshot;

    kvn_calcframe clock;
};
