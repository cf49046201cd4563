// kvn_track: one output track of the live show (widget kind 12). It holds a
// fixed number of layer slots (the layer manager's layer count when it was
// built), each empty or holding one kvn_layer; once per frame it composites
// the clip textures of its occupied slots, bottom slot first, into a pooled
// texture of the output render size with a program it generates from the
// layers' modes (kvn_track_shader_source.h). The master output mixes that
// texture by the track's fader and fade (wipe) mode.
//
// Children: "Mode" (the wipe mode, choices from the track manager),
// "Fader" (0..1, starts at 1) and "Crossfade" (on while the track belongs
// to the track manager's crossfade pair). The track's value is its Fader's:
// a value written to the Fader by any hand (panel, OSC, a mapping line)
// reaches the track as setValue, crossfade partner included.
//
// Layers leave a track in two ways: remove_layer_at queues them in the
// widget registry's removal queue; release_layer keeps them in
// released_layers, which update deletes one per frame, newest first.
//
// The track manager creates, owns and deletes the tracks, and hands each
// itself as the owner it asks (wipe and layer modes, the crossfade pair,
// change marks). GUI thread only.
#pragma once
#include <GL/glew.h>

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <wx/string.h>

#include "clips/kvn_previewable.h"
#include "clips/layers/kvn_layer_track.h"
#include "foundation/glsl/kvn_glslproxy.h"
#include "foundation/refs/kvn_wptr.h"
#include "widgetkinds/kvn_choice.h"
#include "widgetkinds/kvn_combo.h"
#include "widgetkinds/sliders/kvn_slider.h"

class FramebufferObject;
class TiXmlElement;
class TiXmlNode;
class kvn_clip;
class kvn_layer;
class kvn_track_patch;
class kvn_track_services;
class kvn_trackmanager;

class kvn_track : public virtual kvn_widget, public kvn_layer_track, public kvn_previewable, public kvn_glslproxy {
public:
    static constexpr int kind = 12;
    // Target index of the Crossfade toggle (its notifications reach the
    // track).
    static constexpr std::int32_t crossfade_index = 1;
    // Target index of the Mode combo: a choice made there (panel, OSC, IO)
    // asks the master output to rebuild its composition.
    static constexpr std::int32_t mode_index = 2;
    // Target index of the Fader: every value set on it becomes the track's
    // value (setValue).
    static constexpr std::int32_t fader_index = 3;

    // The services and the owning manager stay with the track for its life
    // (they must outlive it).
    kvn_track(kvn_track_services& services, kvn_trackmanager& owner);
    ~kvn_track() override;
    kvn_track(const kvn_track&) = delete;
    kvn_track& operator=(const kvn_track&) = delete;

    int get_type_id() const override { return kind; }

    // ---- slots ---------------------------------------------------------
    // The layer manager's layer count.
    static int layer_count();
    // The number of slots this track was built with.
    int slot_count() const { return static_cast<int>(layer_slots.size()); }
    // Empty for an index not below the number of slots.
    kvn_wptr<kvn_layer> get_layer(unsigned index) const;
    int get_selected_layer_index() const { return selected_layer_index; }
    kvn_wptr<kvn_layer> get_selected_layer() const;
    // The lowest slot holding layer (an empty reference finds the first
    // free slot); -33 when none.
    int find_layer(const kvn_wptr<kvn_layer>& layer) const;
    // A new layer for clip in a slot (-33: the first free one; negative: 0);
    // an explicit slot replaces its layer. Empty when no slot is free.
    // Throws std::out_of_range for an explicit slot at or beyond the slots,
    // before anything is created or changed.
    kvn_wptr<kvn_layer> place_clip(const kvn_wptr<kvn_clip>& clip, int index);
    // A remote "load" (kvn_layer::osc_message; id as there) addressed to
    // the free slot: a new layer in the slot takes it, without being
    // selected, and goes again when the load leaves it without a clip, so
    // that the slot stays free. False, with nothing changed, for a slot
    // outside the slots, one that holds a layer, or another message.
    bool load_into_free_slot(int slot, const kvn_osc_received_message& message, const std::string& id);
    // Queues the slot's layer for removal by the registry; false for an
    // index outside the slots.
    bool remove_layer_at(int index);
    bool remove_layer(const kvn_wptr<kvn_layer>& layer);
    // Empties the layer's slot and keeps the layer for deletion by update;
    // false when the layer is not in the track (it is deleted all the same).
    bool release_layer(const kvn_wptr<kvn_layer>& layer);
    void clear_layers();
    // Nothing for equal indexes or an index outside the slots.
    void move_layer(unsigned from, unsigned to);
    void renumber_layers();
    void select_layer(int index);
    void request_compile() { needs_compile = true; }
    void request_wipe_shader() { needs_wipe_shader = true; }
    bool compile_pending() const { return needs_compile; }
    bool wipe_shader_pending() const { return needs_wipe_shader; }

    // kvn_layer_track
    void release_layer(kvn_layer& layer) override;
    void release_all_layers() override { clear_layers(); }
    void mark_changed() override;
    void relink_transform_sets() override;

    // ---- composition ---------------------------------------------------
    // Once per frame, before the master output composes the tracks. A track
    // without a composited layer shows opaque black, drawn once per render
    // size into a texture it keeps while it stays empty.
    void render();
    GLuint get_output_texture() const { return output_texture; }
    float get_fader_value() const;
    int get_fade_mode_index() const;
    // Selects the Mode entry equal to text (case-insensitive) and asks the
    // master output to rebuild its composition.
    void set_fade_mode(const wxString& text);
    // The same selection without asking for a rebuild.
    void select_fade_mode(const wxString& text);
    // The untranslated wipe name of the Mode selection.
    wxString get_wipe_name() const;
    // Generates and compiles the compositing program; clears needs_compile
    // whatever the outcome.
    void compile();
    // Generates and compiles the output shader for the Mode text; clears
    // needs_wipe_shader whatever the outcome.
    void on_change_wipemode();
    kvn_glslproxy& get_output_shader() { return output_shader; }

    // ---- fader, value and crossfade ---------------------------------------
    void setValue(float value) override;
    // The Fader, then the track's own value; never the crossfade partner.
    void set_fader_value(float value);
    // Sets the toggle without notifying the track.
    void set_crossfade_toggle(bool on);
    bool is_crossfade_on() const;
    void receive_notification(const t_widget_notification& notification) override;

    // ---- widget ----------------------------------------------------------
    // The track's cell in the Tracks panel (kvn_track_panel.cpp): fader
    // (with the track's route handle), picture, crossfade toggle and wipe
    // choice inside a framed child window; hovering it makes the track
    // active. True when the child window is visible.
    using kvn_widget::draw_imgui;
    bool draw_imgui(const wxString& label, std::pair<double, double> size);
    void update() override;
    void handle_mouseevent(const t_widget_mouse_event& event) override;
    // Opens each file through the media cache and places a live clip for it
    // on the active track; always true.
    bool drop_files(const std::set<wxString>& names) override;
    // True for another widget; a map facet is connected to the track.
    bool accept_drop(const kvn_wptr<kvn_widget>& widget);

    void update_preview(kvn_preview_size size, bool with_shading) override;
    void apply_preview_shading(bool begin) override;

    // ---- remote control (kvn_track_remote.cpp) ----------------------------------
    // "preview" (any letter case) answers with the preview picture; "clear"
    // (any letter case) makes the track the active track and releases all
    // its layers. Any other message goes to the widget base, whose number
    // becomes the track's value.
    bool osc_message(const kvn_osc_received_message& message, const std::string& id) override;
    // The track's value under prefix, then each layer of the slots within
    // the layer count under prefix + "layer/" + its number from 1 + "/".
    void collect_values(const std::string& prefix, std::map<std::string, float>& values) const;
    // ---- widget form ("Track": Mode, Crossfade and the value) ----------------
    // Appends the element as the last child of parent.
    void store_xml(TiXmlNode* parent) override;
    // Mode (its rectangle kept) and Crossfade from their holders, then the
    // crossfade membership from the toggle; the value unless the program is
    // still starting up. The layers are not touched.
    void load_xml(const TiXmlElement* element, std::int32_t load_mode) override;

    // ---- patches (the track's patch form) ----------------------------------
    // Loads a stored "Track" element of a patch onto this track: the fade
    // mode, then its clips (one per stored id) and its layers in place of the
    // current ones, or, with the patch's keep_running on, load_keep_running.
    // Throws "Null pointer" for an empty patch or when no live clip can be
    // made; a "Layer" naming a slot beyond the track is reported and skipped.
    void load_patch_xml(const kvn_wptr<kvn_track_patch>& patch, const TiXmlElement& element, std::int64_t load_number);
    // Keeps every layer whose clip already plays the stored media (same file
    // name without folder and extension) and rebuilds the others.
    void load_keep_running(const kvn_wptr<kvn_track_patch>& patch, const TiXmlElement& element);
    // Appends the track's "Track" element (fade_mode and the layers) to the
    // patch's element and sets the patch's fade_in_mode to the same text.
    void store_into_patch(const kvn_wptr<kvn_track_patch>& patch);
    // Every occupied slot's layer writes itself (its "Clip" and "Layer")
    // into element, bottom slot first.
    void store_layers_xml(TiXmlElement& element);
    // Draws the track's 128 x 128 preview into stripe index of count stripes
    // of the patch's preview picture, each width / count pixels wide at
    // x = width / count * index.
    void copy_preview_into_patch(const kvn_wptr<kvn_track_patch>& patch, int index, int count);

    // The controls.
    kvn_combo Mode;
    kvn_slider Fader;
    kvn_choice Crossfade;

    // The layers released and not yet deleted (oldest first).
    const std::vector<kvn_wptr<kvn_layer>>& get_released_layers() const { return released_layers; }

private:
    kvn_track_services& services;
    kvn_trackmanager& owner;
    // Deletes the most recently released layer, if any.
    void delete_newest_released_layer();
    // The cell's fader, picture, toggle and wipe choice (kvn_track_panel.cpp).
    void draw_cell_contents(const wxString& label, float cell_height);
    // The uniform locations of slot i in the compositing program (sampler,
    // texture matrix, opacity), looked up once per compiled program.
    const std::array<GLint, 3>& slot_uniforms(int slot);
    // True when a slot inside the layer count holds a layer.
    bool has_composited_layer() const;
    // The kept black picture as the output texture, drawn when there is
    // none of size w x h yet.
    void show_empty_picture(int w, int h);
    void release_empty_picture();
    // A new layer showing clip in the slot (inside the slots, holding no
    // layer), neither selected nor announced beyond mark_changed.
    kvn_wptr<kvn_layer> create_layer(int slot, const kvn_wptr<kvn_clip>& clip);
    // The Fader and the track's own value, without the Fader's notification
    // coming back to the track.
    void store_fader_value(float value);

    std::vector<kvn_wptr<kvn_layer>> layer_slots;
    // The manager's layer-mode names, which the track's layers offer.
    kvn_combo::choice_list layer_modes;
    std::vector<std::array<GLint, 3>> slot_uniform_cache;
    int selected_layer_index = 0;
    std::vector<kvn_wptr<kvn_layer>> released_layers;
    std::unique_ptr<FramebufferObject> framebuffer;
    GLuint output_texture = 0;
    GLuint empty_texture = 0;
    int empty_width = 0;
    int empty_height = 0;
    bool needs_compile = true;
    bool needs_wipe_shader = true;
    // While the track itself writes the Fader.
    bool writing_fader = false;
    kvn_glslproxy output_shader;
};
