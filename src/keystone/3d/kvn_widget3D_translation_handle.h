// kvn_widget3D_translation_handle: the gizmo with which the objects of a 3D
// element are placed in the scene. Seven small OBJ parts (three arrows, a
// scale knob and three rotation rings, read from "skin/objects/") drawn at
// the object's pivot at a constant size on screen, the mouse drags that
// move, scale and turn the object through them, and a transform panel
// (ImGui) with the same placement as numbers. The placement itself, its
// default, its change mark and the drag arithmetic are a
// kvn_handle_transform. Stored as "ObjectHandle3D" beside the handle's own
// "SelectableObject3D".
//
// The handle is the owner group of its parts: the cursor coming onto a part
// in the object pick makes it take exclusive delivery of the canvas's mouse
// events, so that a drag that starts on a part stays with the handle.
//
// Vectors are four floats (x, y, z, w), matrices sixteen floats in
// column-major order. GUI thread only, with the program's GL context
// current.
#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <memory>

#include <wx/event.h>
#include <wx/string.h>

#include "keystone/3d/kvn_3D_selectable_group.h"
#include "keystone/3d/kvn_3D_selectable_group_member.h"
#include "keystone/3d/kvn_handle_transform.h"

class TiXmlElement;
class TiXmlNode;
class kvn_3D_selectable_group_member_obj;

class kvn_widget3D_translation_handle : public kvn_3D_selectable_group, public virtual kvn_3D_selectable_group_member {
public:
    using t_vec4 = kvn_handle_transform::t_vec4;
    using t_part = kvn_handle_transform::t_part;

    // Bits of part_mask: the rotation rings that are drawn and picked.
    static constexpr std::uint32_t ring_y_bit = 1;
    static constexpr std::uint32_t ring_x_bit = 2;
    static constexpr std::uint32_t ring_z_bit = 4;

    // Hidden, with the default placement (position 0, scale 1, no rotation,
    // pivot at the origin), all three rings and the change mark set. The
    // parts are read from working_dir_path("/skin/objects/") + "handle_x.obj"
    // and so on; a missing file leaves its part empty. owner: the group the
    // handle itself belongs to (null: none).
    kvn_widget3D_translation_handle();
    explicit kvn_widget3D_translation_handle(kvn_3D_selectable_group* owner);
    ~kvn_widget3D_translation_handle() override;

    // --- the group -------------------------------------------------------
    // The shown parts in their pick colours, placed as draw_parts places
    // them (inside a pushed model-view matrix).
    void render_picking() override;
    // The translated "3D Object".
    wxString get_label() const override;
    // Flips panel_open; returns the new value.
    virtual bool toggle_panel();
    // A left press starts a drag (not consumed); a right release toggles the
    // panel (consumed); a motion with a button held drags the part of the
    // last object pick (consumed; not consumed when no part of this handle
    // is picked). Anything else is not consumed.
    t_eventreceiver_event_result handle_event(wxMouseEvent event) override;

    // --- the selectable object ---------------------------------------------
    // draw_parts.
    void draw() override;
    // Appends the handle's own "SelectableObject3D", then "ObjectHandle3D",
    // to parent.
    void save(TiXmlNode& parent) const override;
    // Reads an "ObjectHandle3D" element (see load_xml).
    void load(const TiXmlElement& element) override;
    // Take / give up exclusive delivery of mouse events.
    void on_pick_enter() override;
    void on_pick_leave() override;

    // Reads an "ObjectHandle3D" element: position, rotation and scale (a
    // missing component reads as 0) become the current and the default
    // placement; a "SelectableObject3D" child is read into the selection.
    // No change mark. Problems are reported, never thrown.
    void load_xml(const TiXmlElement& element);

    // --- the placement -----------------------------------------------------
    // Each sets the value and the change mark.
    void set_position(const t_vec4& value) { transform.set_position(value); }
    void set_scale(const t_vec4& value) { transform.set_scale(value); }
    void set_rotation(const kvn_mat4& value) { transform.set_rotation(value); }
    // The centre of rotation and scale, where the parts are drawn (no
    // change mark).
    void set_pivot(const t_vec4& value) { transform.set_pivot(value); }
    const t_vec4& get_position() const { return transform.get_position(); }
    const t_vec4& get_scale() const { return transform.get_scale(); }
    const kvn_mat4& get_rotation() const { return transform.get_rotation(); }
    const t_vec4& get_pivot() const { return transform.get_pivot(); }

    // The current placement becomes the default (no change mark).
    void store_as_default() { transform.store_as_default(); }
    // The default placement becomes the current one; sets the change mark.
    void reset_to_default() { transform.reset_to_default(); }
    // Whether the placement or the handle's shown state changed since the
    // last call; clears the mark.
    bool take_changed() { return transform.take_changed(); }
    void mark_changed() { transform.mark_changed(); }

    // Multiplies the current GL matrix by translation(position) x
    // translation(pivot) x rotation x translation(-pivot), with_scale
    // further by translation(pivot) x scale x translation(-pivot).
    void apply_transform(bool with_scale) const;
    // scale x translation(position) x rotation: no pivot, no fitting.
    kvn_mat4 model_matrix() const { return transform.model_matrix(); }

    // --- drawing and panels --------------------------------------------------
    // The shown parts in the handle's blue, without texture or depth test,
    // at the pivot, turned with the object and at a constant size on screen.
    // Multiplies the current matrix; the caller saves and restores it.
    void draw_parts();
    // Multiplies the current matrix by a uniform scale that keeps the parts
    // at a constant size on screen, from the eye's distance to the current
    // origin and the projection's vertical field of view.
    void apply_handle_scale();
    // The panel window while panel_open: titled with get_name, placed at
    // the mouse when it first shows, the transform panel and "Close".
    void draw_panel_window();
    // A collapsing header with the position, scale and rotation fields, the
    // "Auto Scale", "Auto Center", "Reset" and "Show handle" controls, then
    // extra_panel.
    void draw_transform_panel();

    // The part whose object id is object_id; none for any other id.
    t_part part_of_object(std::uint32_t object_id) const;
    // The part (x arrow .. z ring); null for none.
    const kvn_3D_selectable_group_member_obj* get_part(t_part part) const;

    kvn_handle_transform& get_transform() { return transform; }
    const kvn_handle_transform& get_transform() const { return transform; }

    // The parts are drawn and picked.
    bool show_handle = false;
    // The panel window is shown.
    bool panel_open = false;
    // Drawn at the end of the transform panel when set.
    std::function<void()> extra_panel;
    // The rotation rings shown (ring_*_bit).
    std::uint32_t part_mask = ring_y_bit | ring_x_bit | ring_z_bit;
    // Fit the model holder's model into 4 units / centre its footprint.
    bool auto_scale = false;
    bool auto_center = false;

protected:
    kvn_handle_transform transform;

private:
    void build_parts();
    // Multiplies the current matrix by the parts' placement.
    void apply_parts_placement();
    // The parts in drawing order under part_mask.
    template <class F>
    void for_each_shown_part(F&& call);

    // x arrow, y arrow, z arrow, scale knob, x ring, y ring, z ring.
    std::array<std::unique_ptr<kvn_3D_selectable_group_member_obj>, 7> parts;
};
