// The editor's view of a 3D element's scene: a camera at `eye` looking at
// `look` with the up direction `up`, turned, moved and zoomed by the mouse,
// and the matrices the element's passes draw with: the editor projection,
// the light that lights the preview and casts its shadows, and the bias
// that maps the light's clip space onto shadow map coordinates.
// Matrices are column-major 4x4 floats.
#pragma once
#include <array>

#include "foundation/math/kvn_mat4.h"
#include "foundation/math/kvn_vec3f.h"

class kvn_keystone3D_view {
public:
    vec3f eye;
    vec3f look;
    vec3f up;

    // eye (10, 10, 10), the y of look 1 (its x and z stay), up (0, 1, 0).
    void reset();

    // The eye moves along its line to look: the distance, held to
    // 0.5..250 first, times factor. Nothing happens while eye and look
    // coincide (there is no line).
    void zoom(float factor);
    // Turns the eye about look: yaw degrees about the vertical, pitch
    // degrees about the camera's side axis. up stays.
    void orbit(float yaw_degrees, float pitch_degrees);
    // Moves eye and look together: dy x 0.001 down the world's y axis and
    // dx x 0.001 against the camera's side axis.
    void pan(float dx, float dy);
    // A mouse drag (dx, dy) pixels away from its press (y up): Shift zooms
    // by 1 - dy x 0.001, Ctrl pans, otherwise the eye orbits by -dx x 0.01
    // and dy x 0.01 degrees.
    void drag(float dx, float dy, bool shift, bool ctrl);

    kvn_mat4 view_matrix() const;
    // 50 degrees vertical field of view, near 0.1, far 500.
    static kvn_mat4 projection(float aspect);

    // The preview light: from above the eye by half the viewing distance,
    // turned 25 radians about the vertical.
    kvn_mat4 light_view_matrix() const;
    // The position of GL light 0 in the preview (a directional light, w 0).
    std::array<float, 4> light_position() const;
    // Clip space -1..1 onto texture space 0..1.
    static kvn_mat4 shadow_bias();

private:
    float distance() const { return vec3f_length(vec3f_sub(look, eye)); }
};
