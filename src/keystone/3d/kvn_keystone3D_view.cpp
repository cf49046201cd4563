/*
 * Turns mouse movement into a new camera position and derives the drawing and shadow light
 * matrices from it. The three vectors eye, look and up are the whole state: drag passes a movement
 * on to zoom, pan or orbit, which move eye and, for pan, look as well. The matrix methods compute
 * from the current vectors at each call, so nothing needs refreshing after a change.
 */
#include "keystone/3d/kvn_keystone3D_view.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr float view_degrees_to_radians = 0.017453292f;
constexpr float view_light_turn = 25.0f;  // radians, as the preview light has always been turned

}  // namespace

void kvn_keystone3D_view::reset() {
    eye = {10.0f, 10.0f, 10.0f};
    look.y = 1.0f;
    up = {0.0f, 1.0f, 0.0f};
}

void kvn_keystone3D_view::zoom(float factor) {
    const vec3f away = vec3f_sub(eye, look);
    const float current = vec3f_length(away);
    // Written as a negated comparison so that a NaN length returns too.
    if (!(current > 0.0f)) return;
    // The clamp acts before the factor: from 300 away, a factor of 0.9 gives 250 x 0.9 = 225.
    const float wanted = std::clamp(current, 0.5f, 250.0f) * factor;
    eye = vec3f_add(look, vec3f_scaled(vec3f_normalised(away), wanted));
}

void kvn_keystone3D_view::orbit(float yaw_degrees, float pitch_degrees) {
    const float yaw = yaw_degrees * view_degrees_to_radians;
    const float pitch = pitch_degrees * view_degrees_to_radians;
    const float dist = distance();
    if (!(dist > 0.0f)) return;
    const vec3f dir = vec3f_normalised(vec3f_sub(eye, look));
    const vec3f side = vec3f_cross(up, dir);
    // Yaw about the y axis: at 90 degrees the direction (0, 0, 1) becomes (1, 0, 0).
    const vec3f turned{dir.x * std::cos(yaw) + dir.z * std::sin(yaw), dir.y,
                       dir.z * std::cos(yaw) - dir.x * std::sin(yaw)};
    const kvn_mat4 r = mat4_rotate(mat4_identity(), pitch, side.x, side.y, side.z);
    const vec3f rotated{r[0] * turned.x + r[4] * turned.y + r[8] * turned.z,
                        r[1] * turned.x + r[5] * turned.y + r[9] * turned.z,
                        r[2] * turned.x + r[6] * turned.y + r[10] * turned.z};
    eye = vec3f_add(look, vec3f_scaled(rotated, dist));
}

void kvn_keystone3D_view::pan(float dx, float dy) {
    if (!(distance() > 0.0f)) return;
    const vec3f dir = vec3f_normalised(vec3f_sub(eye, look));
    const vec3f side = vec3f_cross(up, dir);
    const vec3f move = vec3f_sub(vec3f{0.0f, -dy * 0.001f, 0.0f}, vec3f_scaled(side, dx * 0.001f));
    eye = vec3f_add(eye, move);
    look = vec3f_add(look, move);
}

void kvn_keystone3D_view::drag(float dx, float dy, bool shift, bool ctrl) {
    if (shift) {
        zoom(1.0f - dy * 0.001f);
    } else if (ctrl) {
        pan(dx, dy);
    } else {
        orbit(-dx * 0.01f, dy * 0.01f);
    }
}

kvn_mat4 kvn_keystone3D_view::view_matrix() const { return mat4_look_at(eye, look, up); }

kvn_mat4 kvn_keystone3D_view::projection(float aspect) {
    // Half of the 50 degrees: the tangent is about 0.4663, so p[5] is about 2.1445, and an aspect
    // of 2 halves that for p[0].
    const float t = std::tan(25.0f * view_degrees_to_radians);
    kvn_mat4 p{};
    p[0] = 1.0f / (t * aspect);
    p[5] = 1.0f / t;
    p[10] = -1.0004000664f;
    p[11] = -1.0f;
    p[14] = -0.2000400126f;
    return p;
}

kvn_mat4 kvn_keystone3D_view::light_view_matrix() const {
    const vec3f light_eye = vec3f_add(eye, vec3f{0.0f, distance() / 2.0f, 0.0f});
    return mat4_rotate(mat4_look_at(light_eye, look, up), view_light_turn, 0.0f, 1.0f, 0.0f);
}

// Uses the same half-distance lift and view_light_turn as light_view_matrix; changing one alone
// would part the lighting from its shadows.
std::array<float, 4> kvn_keystone3D_view::light_position() const {
    const float s = std::sin(view_light_turn);
    const float c = std::cos(view_light_turn);
    return {s * eye.z + c * eye.x, eye.y + distance() / 2.0f, c * eye.z - s * eye.x, 0.0f};
}

kvn_mat4 kvn_keystone3D_view::shadow_bias() {
    // Column-major, so the last four values are the translation: -1 maps to -0.5 + 0.5 = 0 and 1
    // maps to 1.
    return {0.5f, 0, 0, 0, 0, 0.5f, 0, 0, 0, 0, 0.5f, 0, 0.5f, 0.5f, 0.5f, 1.0f};
}
