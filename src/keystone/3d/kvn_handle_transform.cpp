/*
 * Keeps an object's placement and turns mouse drags on the handle's parts into new positions,
 * scales and rotations. begin_drag() records the state at the press, and drag_to() works out each
 * new placement from that record, so it must come after begin_drag(). Setters, drags and resets
 * raise a change mark that take_changed() hands out once. The placement can be read as matrices or
 * as angles, and loading from XML also replaces the default that reset_to_default() returns to.
 */
#include "keystone/3d/kvn_handle_transform.h"

#include <cmath>

#include <tinyxml.h>

#include "foundation/math/kvn_quat.h"
#include "foundation/xml/kvn_xml_points.h"

namespace {

constexpr float handle_radians_per_degree = 0.017453292f;
constexpr float handle_degrees_per_radian = 57.29578f;
constexpr float handle_move_per_pixel = 0.01f;
constexpr float handle_turn_degrees_per_pixel = 0.25f;

// A turn of `pixels` x degrees_per_pixel about one of the object's own axes
// (0 x, 1 y, 2 z), applied on the right of q.
kvn_quat handle_turned(const kvn_quat& q, int axis, float pixels, float degrees_per_pixel) {
    // A unit quaternion holds the cosine and sine of half the turn. 40 pixels at 0.25 degree make
    // 10 degrees, so the half angle is 5 degrees; w takes its cosine and the chosen axis its sine.
    const float half = pixels * degrees_per_pixel * handle_radians_per_degree * 0.5f;
    kvn_quat increment = {0, 0, 0, std::cos(half)};
    increment[axis] = std::sin(half);
    return quat_multiply(q, increment);
}

}  // namespace

// Copies the in-class defaults and raises the mark, so the first take_changed() returns true.
kvn_handle_transform::kvn_handle_transform() { reset_to_default(); }

void kvn_handle_transform::set_position(const t_vec4& value) {
    position = value;
    changed = true;
}

void kvn_handle_transform::set_scale(const t_vec4& value) {
    scale = value;
    changed = true;
}

void kvn_handle_transform::set_rotation(const kvn_mat4& value) {
    rotation = value;
    changed = true;
}

void kvn_handle_transform::store_as_default() {
    default_position = position;
    default_scale = scale;
    default_rotation = rotation;
}

// The pivot has no default and keeps its value.
void kvn_handle_transform::reset_to_default() {
    position = default_position;
    scale = default_scale;
    rotation = default_rotation;
    changed = true;
}

// Reading clears the mark, so a second caller asking about the same change gets false.
bool kvn_handle_transform::take_changed() {
    const bool was = changed;
    changed = false;
    return was;
}

void kvn_handle_transform::begin_drag(int mouse_x, int mouse_y) {
    drag_start_mouse = {mouse_x, mouse_y};
    for (int i = 0; i < 4; ++i) {
        // Multiplies by the transposed rotation, which for a pure rotation is its inverse, to
        // express the position along the object's own axes. With a 90 degree turn about z,
        // position (0, 2, 0) becomes local (2, 0, 0).
        drag_local_position[i] = position[0] * rotation[i * 4 + 0] + position[1] * rotation[i * 4 + 1] +
                                 position[2] * rotation[i * 4 + 2] + position[3] * rotation[i * 4 + 3];
    }
    drag_start_rotation = rotation;
    drag_start_scale = scale;
}

bool kvn_handle_transform::drag_to(t_part part, int mouse_x, int mouse_y) {
    if (part == t_part::none) return false;
    // Distances are measured from the press, not from the previous mouse event, so rounding does
    // not add up over a long drag.
    const float dx = static_cast<float>(mouse_x - drag_start_mouse[0]);
    const float dy = static_cast<float>(mouse_y - drag_start_mouse[1]);
    kvn_quat q = quat_from_mat4(drag_start_rotation);
    float local[3] = {drag_local_position[0], drag_local_position[1], drag_local_position[2]};
    const bool arrow = part == t_part::x_arrow || part == t_part::y_arrow || part == t_part::z_arrow;
    switch (part) {
        case t_part::x_arrow: local[0] += handle_move_per_pixel * dx; break;
        case t_part::y_arrow: local[1] += handle_move_per_pixel * dy; break;
        case t_part::z_arrow: local[2] -= handle_move_per_pixel * dx; break;
        case t_part::scale_knob:
            for (int i = 0; i < 4; ++i) {
                scale[i] = static_cast<float>(drag_start_scale[i] + 0.01 * static_cast<double>(dy));
            }
            break;
        case t_part::x_ring: q = handle_turned(q, 0, dx, -handle_turn_degrees_per_pixel); break;
        case t_part::y_ring: q = handle_turned(q, 1, dx, handle_turn_degrees_per_pixel); break;
        case t_part::z_ring: q = handle_turned(q, 2, dx, -handle_turn_degrees_per_pixel); break;
        case t_part::none: break;
    }
    if (arrow) {
        // The local position back in scene axes, with the rotation in force.
        for (int row = 0; row < 4; ++row) {
            // Undoes the change of axes made in begin_drag(). In its example, 50 pixels on the x
            // arrow raise local x from 2 to 2.5, and the position becomes (0, 2.5, 0).
            position[row] = rotation[row] * local[0] + rotation[4 + row] * local[1] + rotation[8 + row] * local[2];
        }
    }
    // Runs for every part: for arrows and the knob q is still the rotation at the press, so only
    // rings turn the object. Normalising keeps the matrix a pure rotation, which the transpose in
    // begin_drag() relies on.
    rotation = mat4_from_quat(quat_normalised(q));
    changed = true;
    return true;
}

// Factors are appended on the right, so a point passes through them from last to first. With pivot
// (1, 0, 0), position (5, 0, 0) and a 90 degree turn about z, point (2, 0, 0) goes to (1, 0, 0),
// (0, 1, 0), (1, 1, 0) and finally (6, 1, 0).
kvn_mat4 kvn_handle_transform::placement(bool with_scale) const {
    kvn_mat4 m = mat4_translate(mat4_identity(), position[0], position[1], position[2]);
    m = mat4_translate(m, pivot[0], pivot[1], pivot[2]);
    m = mat4_multiply(m, rotation);
    m = mat4_translate(m, -pivot[0], -pivot[1], -pivot[2]);
    if (with_scale) {
        m = mat4_translate(m, pivot[0], pivot[1], pivot[2]);
        m = mat4_scale(m, scale[0], scale[1], scale[2]);
        m = mat4_translate(m, -pivot[0], -pivot[1], -pivot[2]);
    }
    return m;
}

// Scale is the outermost factor here, so it stretches the position too: scale 2 with position (3,
// 0, 0) moves the object by 6. In placement() the position is not scaled.
kvn_mat4 kvn_handle_transform::model_matrix() const {
    const kvn_mat4 m = mat4_scale(mat4_identity(), scale[0], scale[1], scale[2]);
    return mat4_multiply(mat4_translate(m, position[0], position[1], position[2]), rotation);
}

// The y angle comes from asin and stays within -90..90, so angles set outside that range return in
// another form: (0, 120, 0) reads back as (180, 60, 180), the same rotation.
std::array<float, 3> kvn_handle_transform::rotation_angles() const {
    const kvn_quat q = quat_normalised(quat_from_mat4(rotation));
    const float x = q[0], y = q[1], z = q[2], w = q[3];
    return {
        std::atan2(2 * (y * z + w * x), w * w - x * x - y * y + z * z) * handle_degrees_per_radian,
        std::asin(-2 * (x * z - w * y)) * handle_degrees_per_radian,
        std::atan2(2 * (x * y + w * z), w * w + x * x - y * y - z * z) * handle_degrees_per_radian,
    };
}

void kvn_handle_transform::set_rotation_angles(const std::array<float, 3>& degrees) {
    const float hx = degrees[0] * handle_radians_per_degree * 0.5f;
    const float hy = degrees[1] * handle_radians_per_degree * 0.5f;
    const float hz = degrees[2] * handle_radians_per_degree * 0.5f;
    const float cx = std::cos(hx), sx = std::sin(hx), cy = std::cos(hy), sy = std::sin(hy);
    const float cz = std::cos(hz), sz = std::sin(hz);
    // This is the quaternion of a turn about x, then y, then z, all about fixed axes, the order
    // rotation_angles() takes apart. Angles (90, 0, 0) give about (0.707, 0, 0, 0.707).
    rotation = mat4_from_quat({sx * cy * cz - cx * sy * sz, cx * sy * cz + sx * cy * sz, cx * cy * sz - sx * sy * cz,
                               cx * cy * cz + sx * sy * sz});
}

void kvn_handle_transform::save_xml(TiXmlNode& parent) const {
    TiXmlElement element("ObjectHandle3D");
    xml_put_vec4(element, "transform", position.data());
    xml_put_mat4(element, "rotation", rotation.data());
    xml_put_vec4(element, "scale", scale.data());
    parent.InsertEndChild(element);
}

void kvn_handle_transform::load_xml(const TiXmlElement& element) {
    xml_get_vec4(element, "transform", position.data());
    xml_get_mat4(element, "rotation", rotation.data());
    xml_get_vec4(element, "scale", scale.data());
    // Makes the loaded placement the one reset_to_default() returns to. The pivot is not stored in
    // the element and stays as it was.
    store_as_default();
}
