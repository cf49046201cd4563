// kvn_patch: a stored snapshot of one or more tracks (widget kind 9): the
// "KovantaPatch_V2_0" element with one "Track" child per captured track
// (the first carrying the 256 x 256 preview picture as a JPEG), and the
// settings with which it plays back: title, Sequel switch, fade-in time,
// wipe mode and whether to force it, playout track and IO load index.
//
// Its controls are child widgets whose target is the patch: the play, pause,
// stop, delete and minimize buttons ("playbutton", "pausebutton",
// "stopbutton", "deletebutton", "minimizebutton"), the title button
// ("title"), the wipe-mode and playout combos ("fade_in_mode",
// "playout_track"), the Sequel switch ("keep_running") and the fade-in and
// load-index controls ("fade_in_time", "load_patch_indexed"), so that
// "/kvn/patch/n/<name>" reaches each of them.
//
// The set owns its patches, numbers them, draws each as a panel and plays
// them from buttons, IO and OSC. Playing hands the stored tracks to the
// track manager; the patch remembers the clips and layers so made, so that
// stop and pause touch exactly those.
//
// Every attribute of the element is optional on reading (the OSC state
// exchange sends the element bare): a missing one keeps its setting.
//
// GUI thread only, its GL work (picture read-back and upload) included.
#pragma once
#include <GL/glew.h>

#include <cstdint>
#include <memory>
#include <vector>

#include <wx/arrstr.h>
#include <wx/string.h>

#include "clips/kvn_previewable.h"
#include "clips/tracks/kvn_track_patch.h"
#include "foundation/math/kvn_rect.h"
#include "foundation/system/kvn_instancecounted.h"
#include "widgetkinds/buttons/kvn_deletebutton.h"
#include "widgetkinds/buttons/kvn_editabletextbutton.h"
#include "widgetkinds/buttons/kvn_minimizebutton.h"
#include "widgetkinds/buttons/kvn_pausebutton.h"
#include "widgetkinds/buttons/kvn_playbutton.h"
#include "widgetkinds/kvn_choice.h"
#include "widgetkinds/kvn_combo.h"
#include "widgetkinds/sliders/kvn_intcontrol.h"
#include "widgets/kvn_widget_kind.h"

class TiXmlElement;
class TiXmlNode;
class kvn_track;
class kvn_set;

class kvn_patch : public kvn_previewable, public kvn_track_patch, public kvn_instancecounted<kvn_patch> {
public:
    static constexpr int kind = kvn_widget_kind::patch;
    static constexpr int picture_size = 256;
    static constexpr int not_in_set = -33;
    static constexpr int max_fade_in_time = 30000;
    static constexpr int max_load_index = 256;

    // Target indexes of the controls (notifications of kind 1, the
    // load-index control's change of kind 23).
    static constexpr int index_play = 0;
    static constexpr int index_pause = 1;
    static constexpr int index_stop = 2;
    static constexpr int index_delete = 3;
    static constexpr int index_minimize = 4;
    static constexpr int index_load_index = 5;
    static constexpr int index_title = 6;
    static constexpr float kind_click = 1.0f;
    static constexpr float kind_control_changed = 23.0f;

    // Needs a widget registry (the controls are registered children). The
    // set that owns the patch outlives it.
    explicit kvn_patch(kvn_set& owner);
    ~kvn_patch() override;

    int get_type_id() const override { return kind; }
    // A release: with another widget holding the mouse, that widget was
    // dropped here (accept_drop); otherwise the panel toggles its size.
    void handle_mouseevent(const t_widget_mouse_event& event) override;
    void receive_notification(const t_widget_notification& notification) override;
    // "preview" answers with the preview picture; the rest goes to the base.
    bool osc_message(const kvn_osc_received_message& message, const std::string& id) override;
    void draw_drag_preview() override;
    // The other widget of a drag and drop; see kvn_patch_drop.cpp.
    bool accept_drop(const kvn_wptr<kvn_widget>& other);
    bool dropped_on(const kvn_wptr<kvn_widget>& target, std::uint32_t value) override;

    // ---- the element -------------------------------------------------------
    // Writes the settings into the stored element, makes the preview
    // picture the first time, and appends a copy of the element to the
    // node's first child element "KovantaSet_V2_0" (or to the node itself
    // when it is that element). In the copy, the clips' media files below
    // the show's folder are named relative to it.
    void store_xml(TiXmlNode* node) override;
    // Copies element into the stored element, reads the settings present and
    // uploads the preview picture. load_mode is not used. The stored
    // element names its clips' media files in full (resolved against the
    // show's folder), as does a track element appended with set_xml.
    void load_xml(const TiXmlElement* element, std::int32_t load_mode = 0) override;
    void set_xml(const TiXmlElement& element) override;
    std::unique_ptr<TiXmlElement> get_xml_copy() const override;

    // ---- settings --------------------------------------------------------
    wxString get_title() const { return title_button.get_text(); }
    void set_title(const wxString& text) { title_button.set_text(text); }
    // The wipe mode, one of the track manager's wipe-mode names.
    wxString get_fade_mode() const;
    // Selects the wipe mode named text (case-insensitive); unknown names
    // leave it as it is. Without a list of names the text is taken as is.
    void set_fade_mode(const wxString& text);
    int get_fade_mode_index() const { return wipe_mode_combo.get_selection(); }
    int get_fade_in_time() const override { return fade_in_control.get_int_value(); }
    void set_fade_in_time(int ms);
    int get_load_index() const { return load_index_control.get_int_value(); }
    void set_load_index(int index);
    bool is_sequel() const { return sequel_switch.get_value() > 0.5f; }
    void set_sequel(bool on) { sequel_switch.setValue(on ? 1.0f : 0.0f); }
    bool get_force_fade_mode() const { return force_fade_mode; }
    void set_force_fade_mode(bool on) { force_fade_mode = on; }
    int get_index() const { return position; }
    // Stores i; an empty or whole-number title becomes i + 1.
    void set_index(int i);
    // The playout text as shown ("active", "1" ... "4", translated).
    wxString get_playout_text() const;
    // Selects the playout entry with that text; others are ignored.
    void set_playout_text(const wxString& text);
    // The track the patch plays onto; empty when the text names none.
    kvn_wptr<kvn_track> get_playout_track() const;
    bool is_paused() const { return paused; }
    bool is_maximized() const;
    bool has_scroll_request() const { return scroll_request; }
    void clear_scroll_request() { scroll_request = false; }
    void request_scroll() { scroll_request = true; }

    // ---- title rules -------------------------------------------------------
    // The part before the first "/", then "/" and the load index when it
    // is above 0.
    void apply_title_suffix();
    // A title that reads as a number (optional sign, then only digits, or
    // empty) gets the prefix "#".
    void protect_numeric_title();
    // Edit mode: the title without its suffix (the part from the last "/").
    void begin_title_edit();
    // The edited text (nullptr: the field lost focus without Enter) is
    // finished: numeric protection, suffix rule, display mode.
    void end_title_edit(const wxString* entered);
    bool is_editing_title() const { return !title_display_mode; }

    // ---- playing ---------------------------------------------------------
    void play();
    // Plays onto track (an empty track plays nothing).
    void play_onto(const kvn_wptr<kvn_track>& track);
    void stop();
    void toggle_pause();
    void apply_pause();
    // Before a drag and drop plays the patch.
    void refresh_pause_button();
    // Opens every stored clip's media and makes its preloaded decoders.
    void prepare_media();
    // Title, wipe mode, Sequel switch, fade-in time and load index.
    void copy_settings_from(const kvn_patch& other);
    // With a load index above 0 that other patches share, a warning box.
    void check_load_index();
    void toggle_maximize();
    // One frame of the maximize animation; the panel size for this frame.
    kvn_rect step_maximize();

    // ---- kvn_track_patch -----------------------------------------------
    wxString get_fade_in_mode() const override { return get_fade_mode(); }
    void set_fade_in_mode(const wxString& text) override { set_fade_mode(text); }
    bool get_force_use_patch_fade_mode() const override { return force_fade_mode; }
    bool is_keep_running() const override { return is_sequel(); }
    void add_layer(const kvn_wptr<kvn_layer>& layer) override;
    void add_clip(const kvn_wptr<kvn_clip>& clip) override;
    GLuint get_patch_preview_texture() override;
    int get_patch_preview_width() const override { return picture_size; }
    int get_patch_preview_height() const override { return picture_size; }

    // ---- kvn_previewable -------------------------------------------------
    void update_preview(kvn_preview_size size, bool with_shading) override;

    // The remembered clips and layers that still exist.
    std::vector<kvn_wptr<kvn_clip>> made_clip_list();
    std::vector<kvn_wptr<kvn_layer>> made_layer_list();
    // The state of the pause and stop buttons (their symbols).
    bool pause_button_toggled() const { return pause_button.is_toggled(); }
    bool stop_button_toggled() const { return stop_button.is_toggled(); }

    // The panel in the Set window; true when the user changed something.
    bool draw_panel(bool is_current);

    // The shared playout texts ("active", "1" ... "4", translated); empty
    // while no patch lives.
    static const wxArrayString& playout_list();
    // The wipe-mode names offered (the track manager's).
    wxArrayString wipe_mode_list() const;

private:
    void build_children();
    // A click on the child with that target index, as its notification.
    void child_clicked(int index);
    void write_settings();
    void read_settings(const TiXmlElement& element);
    // The preview picture into the first Track, when it has none yet.
    void add_preview_picture();
    void load_preview_picture();
    void clear_picture();
    void drop_expired();
    bool draw_control_row(bool is_current);
    bool draw_number_button();
    bool draw_settings();
    void draw_context_menu();

    GLuint picture = 0;
    kvn_rect small_rect;
    kvn_rect large_rect;
    kvn_rect current_rect;
    float maximize_position = 0.0f;
    float maximize_direction = 0.0f;
    float maximize_step = 0.5f;
    std::unique_ptr<TiXmlElement> element;
    kvn_playbutton play_button;
    kvn_pausebutton pause_button;
    kvn_playbutton stop_button;
    kvn_minimizebutton minimize_button;
    kvn_deletebutton delete_button;
    kvn_combo wipe_mode_combo;
    kvn_combo playout_combo;
    kvn_choice sequel_switch;
    kvn_editabletextbutton title_button;
    kvn_intcontrol fade_in_control;
    kvn_intcontrol load_index_control;
    bool force_fade_mode = true;
    int position = not_in_set;
    bool paused = false;
    std::vector<kvn_wptr<kvn_clip>> made_clips;
    std::vector<kvn_wptr<kvn_layer>> made_layers;
    bool title_display_mode = true;
    bool title_focus_pending = false;
    bool scroll_request = false;
    // The wipe-mode names the combo offers (the track manager's when the
    // patch was made).
    kvn_combo::choice_list wipe_modes;
    // The wipe mode while the combo has no names to offer.
    wxString unlisted_fade_mode;
    // Set while an owner's setter moves the load index: no suffix rule then.
    bool setting_load_index = false;
    kvn_set& owner_set;
};
