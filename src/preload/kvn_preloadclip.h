// kvn_preloadclip: a prepared clip waiting in one numbered place of the
// preload bank (widget kind 15). It is a complete clip (media, keys, speed,
// play mode, effects, audio routing) and carries on top a layer of its own
// as its layer settings, a title, tags, a choice of track and layer, the
// name of a mapping element that shall show it, and the trigger buttons
// "Add", "Once", "Trigger" and "Flipflop" with the IO receivers
// "Tracknumber" and "Layernumber".
//
// Playing never moves the preload: the Live Editor makes a copy, the track
// manager places the copy as a new layer, the layer takes the preload's
// layer settings and records the preload as its origin. The preload keeps
// the layer of its last remembered play (the held layer) to take it off
// again. Only the preview layer of the open preload shows the preload
// itself.
//
// While not open its media is used only long enough to draw a fresh
// preview: the preview countdown releases the media ten frames after the
// last change, and the prefetch look-ahead shrinks to about one frame per
// 50 ms of playback.
//
// In DMX fixture mode (read once at construction) the place number fixes
// track and layer, and the layer's Opacity drives presence.
//
// GUI thread only.
#pragma once
#include <wx/arrstr.h>
#include <wx/string.h>

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "clips/addresses/kvn_address_preload.h"
#include "clips/kvn_clip.h"
#include "clips/layers/kvn_layer.h"
#include "clips/layers/kvn_layer_preload.h"
#include "control/kvn_patch_place.h"
#include "foundation/refs/kvn_wptr.h"

class TiXmlElement;
class kvn_combo;
class kvn_deletebutton;
class kvn_editabletextbutton;
class kvn_ioreceiver_widget_indexed;
class kvn_addbutton;
class kvn_oncebutton;
class kvn_playbutton;
class kvn_preloadclip_services;
class kvn_textbutton;
class kvn_triggerbutton;

class kvn_preloadclip : public kvn_clip, public kvn_address_preload, public kvn_layer_preload, public kvn_patch_place {
public:
    static constexpr int kind = 15;
    // Target ids of the children and of the Once play's end condition.
    static constexpr std::int32_t add_id = 43;
    static constexpr std::int32_t once_id = 44;
    static constexpr std::int32_t trigger_id = 45;
    static constexpr std::int32_t flipflop_id = 46;
    static constexpr std::int32_t once_end_id = 48;
    static constexpr std::int32_t title_id = 49;
    static constexpr std::int32_t track_number_id = 50;
    static constexpr std::int32_t layer_number_id = 51;
    static constexpr std::int32_t fixture_opacity_id = 52;
    // Frames the preview is still refreshed after a change.
    static constexpr int preview_frames = 10;

    // Both services must outlive the preload.
    kvn_preloadclip(kvn_clip_services& clip_services, kvn_preloadclip_services& preload_services, unsigned place_index);
    ~kvn_preloadclip() override;
    kvn_preloadclip(const kvn_preloadclip&) = delete;
    kvn_preloadclip& operator=(const kvn_preloadclip&) = delete;

    // What the preload asks of the program around it.
    kvn_preloadclip_services& services() const { return preload_services; }
    int get_type_id() const override { return kind; }
    unsigned get_place_index() const { return place_index; }
    // The canvas renumbers places; the trigger addresses follow.
    void set_place_index(unsigned index);
    bool is_fixture_mode() const { return fixture_mode; }
    bool is_shown() const { return shown; }

    // ---- title, tags, choices -------------------------------------------------
    void set_title(const wxString& text);
    wxString get_title() const;
    // The title when not empty, else the media's display name; false when
    // there is neither.
    using kvn_clip::get_display_name;
    bool get_display_name(wxString& out) const;
    const wxString& get_tags() const { return tags; }
    void set_tags(const wxString& text) { tags = text; }
    const wxString& get_keystone_target_name() const { return keystone_target_name; }
    void set_keystone_target_name(const wxString& name) { keystone_target_name = name; }
    // Select a choice (0 "Active Track" / "First Free", k track or layer
    // k); fixture placement applies; an index outside the list is ignored.
    void set_track_placement(int index);
    void set_layer_placement(int index);
    int get_track_placement() const;
    int get_layer_placement() const;
    // The process-wide choice lists (built by the first preload).
    static const wxArrayString& track_choices();
    static const wxArrayString& layer_choices();
    // The next preload builds the lists again (the existing preloads keep
    // theirs); for a new track or layer count in one process.
    static void forget_choice_lists();

    // ---- layers ---------------------------------------------------------------
    kvn_layer& own_layer_settings() { return *own_layer; }
    kvn_wptr<kvn_layer> get_held_layer() const { return held_layer; }
    bool is_preview_layer_active() const { return preview_layer_active; }
    kvn_wptr<kvn_address_layer> get_layer() const override;
    kvn_wptr<kvn_address_layer> get_own_layer() const override;
    kvn_textbutton& get_place_button() { return *place_button; }

    // kvn_layer_preload
    bool is_activated() const override { return shown; }
    double get_layer_opacity() const override;
    void set_layer_opacity(double opacity) override;
    void take_layer_settings(const kvn_layer& layer) override;
    void take_clip_settings(kvn_clip& clip) override;
    kvn_wptr<kvn_layer> play_onto(int track_number, int layer_number) override {
        return play(track_number, layer_number);
    }

    // ---- playing --------------------------------------------------------------
    // Track and layer are 1-based numbers, 0 takes the choice. Places a
    // copy, holds the receiving layer and answers it.
    using kvn_clip::play;
    kvn_wptr<kvn_layer> play(int track, int layer);
    // A press of the Trigger button; answers the held layer.
    kvn_wptr<kvn_layer> trigger();
    // Mode 0 places a copy; modes 1 and 2 also hold the layer. Empty
    // without media or with no free layer on the active track.
    kvn_wptr<kvn_layer> place(int mode, int track, int layer);
    // Places clip (a copy, or the preload itself for the preview).
    kvn_wptr<kvn_layer> play_to(const kvn_wptr<kvn_clip>& clip, int track, int layer);
    // Takes the held layer off its track.
    void release();
    void set_preview_layer(bool on);
    void open();
    void close();

    // ---- editing ---------------------------------------------------------------
    // Resets title, layer settings and choices; the media stays.
    void clear();
    void copy_to(const kvn_wptr<kvn_preloadclip>& dest);
    void load_media_file(const wxString& name, bool keep_settings) override;
    void set_media(kvn_cached_media* new_media, bool rewind = true) override;
    void load_media_from_library_index() override;
    void update_help_text() override;
    void update_name_hint();
    // GL: the title along the bottom of the clip's box.
    void draw_overlay_controls() override;
    bool store_patch_at_place(const TiXmlElement& patch) override;
    // The Tags tab, last in the clip's effect panel.
    void draw_extra_settings() override;
    // The mapping element named by the keystone target shows its layer.
    void assign_keystone_target();
    bool import_patch_here(const TiXmlElement& patch) { return store_patch_at_place(patch); }
    kvn_wptr<kvn_preloadclip> get_drop_partner() const { return drop_partner; }
    void set_drop_partner(const kvn_wptr<kvn_preloadclip>& partner) { drop_partner = partner; }

    // ---- preview and media use --------------------------------------------------
    // With count, a positive countdown goes down by one and at 0 the
    // preload leaves its media; answers whether the countdown is positive.
    bool drop_reference(bool count);
    bool drop_reference() override { return drop_reference(true); }
    int get_preview_countdown() const { return preview_countdown; }
    void update_preview(kvn_preview_size size, bool with_shading) override;
    // The prefetch look-ahead: -1 (the clip's configured one) while shown;
    // else trunc(speed x 1000 / frame duration) / 50 + 1, the frame
    // duration taking 40 ms when it is not positive.
    int prefetch_look_ahead() const;
    static int look_ahead_for(double speed, double frame_duration_ms, bool shown);
    bool collect_prefetch_frames(std::vector<std::int32_t>& frames, int seconds) override;
    double update_audio_level() override;

    // ---- widget -----------------------------------------------------------------
    void receive_notification(const t_widget_notification& notification) override;
    // The widget's own handling; a release offers the preload to the
    // widget under the pointer, else the target hears of the event.
    void handle_mouseevent(const t_widget_mouse_event& event) override;
    bool accept_drop(const kvn_wptr<kvn_widget>& target, std::int32_t index) override;
    // "play" and "stop" in any letter case; anything else goes to the clip.
    bool osc_message(const kvn_osc_received_message& message, const std::string& id) override;
    // The files imported from this place on ("Import Multiple Clips").
    bool drop_files(const std::set<wxString>& names) override;
    // The same from the place with that index on.
    void import_files_from(const std::set<wxString>& names, unsigned start);

    // ---- the "clipdescription" content ---------------------------------------------
    void store_preload_xml(TiXmlElement& element);
    void load_xml(const TiXmlElement* element, std::int32_t time) override;
    void load_xml_parts(const TiXmlElement* clip_element, const TiXmlElement* layer_element, int track, int layer,
                        std::int32_t time);

private:
    // The panel draws the preload's buttons and reaches its services.
    friend class kvn_preloadclip_panel;

    void create_controls();
    void register_addresses();
    void build_choice_lists();
    int fixture_track() const;
    int fixture_layer() const;
    void apply_fixture_placement();
    // Changes the own Opacity without notifying the preload.
    void set_own_opacity_quietly(double value);
    void on_io_number(std::int32_t id);
    void on_fixture_opacity(float value);
    bool use_choices() const;
    // The preload stops using its media (the preview is drawn).
    void leave_media_quietly();

    kvn_preloadclip_services& preload_services;
    unsigned place_index;
    std::unique_ptr<kvn_layer> own_layer;
    bool shown = false;
    int preview_countdown = preview_frames;
    kvn_wptr<kvn_preloadclip> drop_partner;
    bool fixture_mode = false;
    std::unique_ptr<kvn_editabletextbutton> title_button;
    wxString tags;
    std::unique_ptr<kvn_addbutton> add_play_button;
    std::unique_ptr<kvn_oncebutton> once_play_button;
    std::unique_ptr<kvn_triggerbutton> trigger_play_button;
    std::unique_ptr<kvn_playbutton> flipflop_play_button;
    std::unique_ptr<kvn_deletebutton> clear_settings_button;
    std::unique_ptr<kvn_textbutton> place_button;
    std::unique_ptr<kvn_ioreceiver_widget_indexed> track_number_receiver;
    std::unique_ptr<kvn_ioreceiver_widget_indexed> layer_number_receiver;
    std::unique_ptr<kvn_combo> layer_placement;
    std::unique_ptr<kvn_combo> track_placement;
    wxString keystone_target_name;
    kvn_wptr<kvn_layer> held_layer;
    bool preview_layer_active = false;
};
