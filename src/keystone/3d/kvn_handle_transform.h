// kvn_handle_transform: the placement that a 3D translation handle gives its
// object (position, scale, rotation about a pivot), the default it returns
// to, the change mark the 3D element asks for every frame, and the drag
// arithmetic of the handle's seven parts. Stored as the element
// "ObjectHandle3D".
//
// Vectors are four floats (x, y, z, w), matrices sixteen floats in
// column-major order.
#pragma once
#include <array>

#include "foundation/math/kvn_mat4.h"

class TiXmlElement;
class TiXmlNode;

class kvn_handle_transform {
public:
    using t_vec4 = std::array<float, 4>;

    // The handle's parts in the order a drag looks for the picked one.
    enum class t_part { none, x_arrow, y_arrow, z_arrow, scale_knob, x_ring, y_ring, z_ring };

    // Position (0, 0, 0, 0), scale (1, 1, 1, 0), no rotation, pivot at the
    // origin; the change mark is set.
    kvn_handle_transform();

    void set_position(const t_vec4& value);
    void set_scale(const t_vec4& value);
    void set_rotation(const kvn_mat4& value);
    void set_pivot(const t_vec4& value) { pivot = value; }
    // The transform panel's fields change the placement without the change
    // mark.
    void edit_position(const t_vec4& value) { position = value; }
    void edit_scale(const t_vec4& value) { scale = value; }

    const t_vec4& get_position() const { return position; }
    const t_vec4& get_scale() const { return scale; }
    const kvn_mat4& get_rotation() const { return rotation; }
    const t_vec4& get_pivot() const { return pivot; }

    // The current placement becomes the default (no change mark).
    void store_as_default();
    // The default placement becomes the current one; marks the change.
    void reset_to_default();
    // Whether the placement changed since the last call; clears the mark.
    bool take_changed();
    void mark_changed() { changed = true; }

    // A left press at the mouse position (y up): the state a drag starts
    // from.
    void begin_drag(int mouse_x, int mouse_y);
    // The mouse moved to (mouse_x, mouse_y) with a button held while the
    // part was picked: arrows move along the object's own axes by 0.01 a
    // pixel (x and z by the horizontal, y by the vertical distance), the
    // knob adds 0.01 a pixel upward to every scale component, the rings turn
    // about the object's own axes by 0.25 degree a pixel. Always from the
    // state at the press. Returns false, changing nothing, for no part.
    bool drag_to(t_part part, int mouse_x, int mouse_y);

    // translation(position) x translation(pivot) x rotation x
    // translation(-pivot), and with scale further translation(pivot) x
    // scale x translation(-pivot).
    kvn_mat4 placement(bool with_scale) const;
    // scale x translation(position) x rotation: no pivot.
    kvn_mat4 model_matrix() const;

    // The rotation as angles in degrees about x, y and z, as the transform
    // panel shows them, and the rotation rebuilt from such angles (no change
    // mark).
    std::array<float, 3> rotation_angles() const;
    void set_rotation_angles(const std::array<float, 3>& degrees);

    // Appends "ObjectHandle3D" (position under "transform", rotation under
    // "rotation", scale under "scale") as the last child of parent.
    void save_xml(TiXmlNode& parent) const;
    // Reads an "ObjectHandle3D" element (a missing component reads as 0) and
    // stores it as the default; no change mark.
    void load_xml(const TiXmlElement& element);

private:
    t_vec4 default_position = {0, 0, 0, 0};
    t_vec4 default_scale = {1, 1, 1, 0};
    kvn_mat4 default_rotation = mat4_identity();
    t_vec4 position = {0, 0, 0, 0};
    t_vec4 scale = {1, 1, 1, 0};
    kvn_mat4 rotation = mat4_identity();
    t_vec4 pivot = {0, 0, 0, 0};
    bool changed = false;

    std::array<int, 2> drag_start_mouse = {0, 0};
    t_vec4 drag_local_position = {0, 0, 0, 0};
    t_vec4 drag_start_scale = {1, 1, 1, 0};
    kvn_mat4 drag_start_rotation = mat4_identity();
};
