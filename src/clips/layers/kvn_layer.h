// kvn_layer: one slot of a track showing one clip. The layer owns the
// controls that say how the clip's picture enters the track's composition
// (opacity, scale, aspect factor, translation, rotation, layer mode,
// repeat mode, scale mode with pixel placement, the chain toggle) and
// computes from them the texture matrix the track samples the clip with
// (kvn_layer_matrix.h). It links weakly to its clip, to its track
// (kvn_layer_track) and to the preload it belongs to or was played from
// (kvn_layer_preload), which it can write its settings back into.
//
// The layer-mode names come from whoever makes the layer (a track hands
// its manager's). The other choice lists (repeat modes, scale modes with
// the output-region presets of layer_default_layerpos) and the preview
// program are class-wide: built with the first live layer (the program on
// its first use, as it needs GL) and released with the last one.
//
// Every layer is a widget of kind 7 and needs a widget registry.
// GUI thread only.
#pragma once
#include <GL/glew.h>

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <wx/arrstr.h>
#include <wx/string.h>

#include "clips/addresses/kvn_address_layer.h"
#include "clips/kvn_previewable.h"
#include "clips/layers/kvn_layer_matrix.h"
#include "foundation/refs/kvn_wptr.h"
#include "foundation/system/kvn_instancecounted.h"
#include "widgetkinds/buttons/kvn_deletebutton.h"
#include "widgetkinds/kvn_choice.h"
#include "widgetkinds/kvn_combo.h"
#include "widgetkinds/sliders/kvn_intcontrol.h"
#include "widgetkinds/sliders/kvn_slider_ext.h"
#include "widgets/kvn_textbutton.h"
#include "widgets/kvn_widget.h"
#include "widgets/pivots/kvn_pivot.h"

class TiXmlElement;
class TiXmlNode;
class kvn_clip;
class kvn_layer_preload;
class kvn_layer_services;
class kvn_layer_track;

class kvn_layer : public virtual kvn_widget,
                  public kvn_address_layer,
                  public kvn_previewable,
                  public kvn_instancecounted<kvn_layer> {
public:
    // Target indexes of the controls, and of the fade-out's condition.
    static constexpr std::int32_t reset_index = 0;
    static constexpr std::int32_t pivot_r_index = 1;
    static constexpr std::int32_t pivot_l_index = 2;
    static constexpr std::int32_t mode_index = 3;
    static constexpr std::int32_t opacity_index = 4;
    static constexpr std::int32_t translation_x_index = 5;
    static constexpr std::int32_t translation_y_index = 6;
    static constexpr std::int32_t scale_index = 7;
    static constexpr std::int32_t scale_xy_index = 8;
    static constexpr std::int32_t delete_index = 10;
    static constexpr std::int32_t copy_to_preload_index = 11;
    static constexpr std::int32_t fade_out_done_index = 12;
    static constexpr std::int32_t rotation_index = 13;

    // A layer without layer modes. The services must outlive the layer.
    explicit kvn_layer(kvn_layer_services& services);
    // The layer offers layer_modes (shared with its maker, who may not
    // change them while the layer lives).
    kvn_layer(kvn_layer_services& services, kvn_combo::choice_list layer_modes);
    // Leaves its clip, writes back into its preload (unless fixture mode
    // or the setting says no), relinks its track's transform sets.
    ~kvn_layer() override;
    kvn_layer(const kvn_layer&) = delete;
    kvn_layer& operator=(const kvn_layer&) = delete;

    int get_type_id() const override;
    void receive_notification(const t_widget_notification& notification) override;

    // ---- links -----------------------------------------------------------
    void set_clip(const kvn_wptr<kvn_clip>& clip);
    void set_track(const kvn_wptr<kvn_layer_track>& track) { track_ref = track; }
    void set_preload(const kvn_wptr<kvn_layer_preload>& preload);
    kvn_wptr<kvn_clip> get_clip() const { return clip_ref; }
    // The address grammar's view of the clip.
    kvn_wptr<kvn_address_clip> get_current_clip() const override;
    kvn_wptr<kvn_layer_track> get_track() const { return track_ref; }
    kvn_wptr<kvn_layer_preload> get_preload() const { return preload_ref; }
    bool shows_clip(const kvn_wptr<kvn_clip>& clip) const;
    // The slot index in the track; the track writes it.
    std::int32_t position_in_stack = 0;

    // ---- values ------------------------------------------------------------
    double get_opacity() const;
    float get_scale() const;
    float get_scale_xy() const;
    float get_rotation() const;
    std::pair<double, double> get_translation() const;
    int get_layer_mode() const;
    bool is_chained() const;
    int get_scale_mode() const { return AspectMode.get_selection(); }
    int get_repeat_mode() const { return Tiling.get_selection(); }
    // PX, PY, SX, SY.
    std::array<int, 4> get_pixel_placement() const;

    // ---- operations ----------------------------------------------------
    void apply_default_settings();
    void copy_settings_from(const kvn_layer& other);
    // -33 takes layer_default_fadein; 100 ms or less does nothing.
    void start_default_fadein(int duration_ms);
    // With Control held the active track is cleared; otherwise the layer
    // fades out over layer_default_fadein and is then released from its
    // track (at once for 100 ms or less).
    void fade_out_and_remove();
    void copy_to_preload(bool force);
    void reset_pixel_placement();
    void set_layer_mode_by_name(const wxString& text);
    void set_scale_mode_one_to_one();
    void render_clip();
    void raise_clip();
    // Links the like sliders of the chained layers among layers.
    static void link_transform_sets(const std::vector<kvn_layer*>& layers);

    // ---- texture ---------------------------------------------------------
    // Binds the clip's output texture with the repeat mode's wrap modes
    // (the shared black texture, unbound, when the clip has none). Throws
    // "Null pointer" without a clip.
    GLuint bind_texture();
    // The identity without a clip or media; binds the texture first.
    kvn_mat4 get_texture_matrix();
    // The matrix inputs as the layer reads them now (presets resolved,
    // which writes their numbers into PX, PY, SX, SY). Needs a clip.
    kvn_layer_matrix_input matrix_input();

    void update_preview(kvn_preview_size size, bool with_shading) override;
    void apply_preview_shading(bool begin) override;

    // ---- class-wide ----------------------------------------------------
    static int default_scale_mode();
    static wxString default_layer_positions();
    const wxArrayString& get_layer_mode_names() const { return *layer_modes; }
    static const wxArrayString& get_scale_mode_names();
    static const wxArrayString& get_repeat_mode_names();

    // ---- the "Layer" element ----------------------------------------------
    // Appends the clip's "Clip" element and then the layer's "Layer" element
    // to the parent; nothing without a clip.
    void store_xml(TiXmlNode* parent) override;
    // Reads a "Layer" element; the clip is the one that the same load (load
    // mode) registered under "clipid". Converts what files of versions up
    // to 2600 and 3000 stored. Does not mark the track changed.
    void load_xml(const TiXmlElement* element, std::int32_t load_mode) override;
    // The layer shows a clip whose media is the one the "Clip" element names.
    bool clip_matches_xml(const TiXmlElement& clip_element) const;
    // Fades the opacity and the five transform sliders to the values of a
    // "Layer" element within one second.
    void fade_sliders_from_xml(const TiXmlElement& element);
    // The children a preload stores of its own layer settings, one element
    // each named after the child (worked out by the first layer that asks,
    // for the class).
    std::vector<wxString> stored_child_names() const;
    // Throws "Null pointer" for a name that names no child.
    void store_child_xml(const wxString& child_name, TiXmlElement& parent);
    // A name not among stored_child_names or an element without a child
    // element is skipped with "LS002: Cannot load kvn_layer element.
    // Possibly corrupted file."
    void load_child_xml(const TiXmlElement& element, std::int32_t load_mode);

    // ---- the layer panel (kvn_layer_panel.cpp) ---------------------------------
    // Sixteen floats: the picture's corners (upper-left, upper-right,
    // lower-right, lower-left, before rotation) as fractions of the output
    // frame, x right and y down, then their texture coordinates.
    using preview_quad = std::array<float, 16>;
    preview_quad get_preview_quad();
    // The ImGui controls; true when one changed or Reset was pressed.
    bool draw_panel(bool for_preload);
    // The output frame view with the picture and the two scale handles.
    // Always false.
    bool draw_pivot_handles(const wxString& label_prefix);
    // "delete layer"; a click fades the layer out and removes it.
    bool draw_delete_button(std::pair<double, double> size);
    // The Chain toggle as an ImGui item; a change relinks the track's
    // transform sets.
    bool draw_chain_toggle(const wxString& label, std::pair<double, double> size);
    // The toolkit widget: the picture through the texture matrix, the
    // outline and the pivots; a drag moves the picture, a toggle (double
    // click) resets, a release offers the widget under the pointer to
    // accept_drop.
    static constexpr std::int32_t layer_mouse_move = -1;
    static constexpr std::int32_t layer_mouse_toggle = 2;
    void draw() override;
    void handle_mouseevent(const t_widget_mouse_event& event) override;
    // Dropped on the status field: with Control the active track is
    // emptied (true); else the layer leaves through its own track unless it
    // came from a preload (false). Anything else: false.
    bool accept_drop(const kvn_wptr<kvn_widget>& widget);
    // Gives the toolkit widget and its controls their layout boxes.
    void apply_layout();
    // Puts both pivots where Scale and the translation say.
    void sync_pivots();

    // ---- remote control (kvn_layer_remote.cpp) ---------------------------------
    // "preview" (any letter case) answers with the preview picture; "load"
    // (exactly) followed by a number n puts a Live Editor copy of the
    // current preload bank's place n (from 1) into the layer, followed by a
    // text a Live Editor clip of that media, and with anything else (or
    // nothing) leaves the layer empty. Any other message goes to the widget
    // base.
    bool osc_message(const kvn_osc_received_message& message, const std::string& id) override;
    // Nothing without a clip; else the three choices' and the six sliders'
    // values under prefix + the child name in lower case, the layer
    // manager's value under "/kvn/layermanager" and the clip's values
    // below prefix + "clip/".
    void collect_values(const std::string& prefix, std::map<std::string, float>& values) const;
    // With /io/midi/ send_to_motorfader on, hands each slider's address
    // (one-digit track and layer numbers as "active", lower case) and value
    // to the services' feedback sink; nothing without one.
    void send_motorfader_feedback();

    // The controls (members, children of the layer).
    kvn_slider_ext Scale;
    kvn_slider_ext ScaleXY;
    kvn_slider_ext Opacity;
    kvn_slider_ext Rotation;
    kvn_slider_ext TranslationX;
    kvn_slider_ext TranslationY;
    std::array<kvn_slider_ext*, 6> slider_list;
    kvn_textbutton reset_button;
    kvn_textbutton copy_to_preload_button;
    kvn_combo Mode;
    kvn_combo AspectMode;
    kvn_combo Tiling;
    kvn_choice Chain;
    kvn_deletebutton delete_button;
    kvn_intcontrol PX;
    kvn_intcontrol PY;
    kvn_intcontrol SX;
    kvn_intcontrol SY;
    std::array<kvn_intcontrol*, 4> placement_list;
    kvn_pivot Pivot_r;
    kvn_pivot Pivot_l;
    std::array<double, 4> drag_start{};
    int shown_layer_mode = 0;

private:
    void configure_sliders();
    void configure_choices();
    void configure_placement();
    void register_children();
    // The track to release from and mark: its own, else the active track.
    kvn_wptr<kvn_layer_track> releasing_track() const;
    void release_from_track();
    void mark_track_changed() const;
    void scale_from_pivot(const kvn_pivot& pivot);
    // A preset scale mode writes its numbers into the placement controls
    // and answers pixelwise, or answers one_to_one; other modes as they are.
    int resolve_scale_mode();
    kvn_clip& required_clip() const;
    // The remote "load": the clip the argument at index names, put into
    // the layer in place of the one it shows.
    void load_from_remote(const kvn_osc_received_message& message, std::size_t index);
    kvn_wptr<kvn_clip> remote_preload_copy(double number);
    kvn_wptr<kvn_clip> remote_media_clip(const std::string& name);
    GLuint bind_texture_for(const kvn_layer_matrix_input& in);
    // The layer panel's pieces (kvn_layer_panel.cpp, kvn_layer_handles.cpp).
    bool draw_placement_fields(float item_width);
    // The clip's output texture when it shows a picture (not 0, the shared
    // black or the media's placeholder texture), else 0.
    GLuint shown_texture() const;
    bool handle_dragged() const;
    void draw_view_picture(const kvn_layer::preview_quad& quad);
    void drag_picture(float frame_w, float frame_h);
    // Loading: the clip the load registered under the element's "clipid";
    // old files' translations.
    void take_clip_from_xml(const TiXmlElement& element, std::int32_t load_mode);
    void convert_old_translations();
    void fade_slider_to_xml(kvn_slider_ext& slider, const char* role, const TiXmlElement& element);

    kvn_wptr<kvn_clip> clip_ref;
    kvn_wptr<kvn_layer_preload> preload_ref;
    kvn_wptr<kvn_layer_track> track_ref;
    kvn_combo::choice_list layer_modes;
    kvn_layer_services& layer_services;
};
