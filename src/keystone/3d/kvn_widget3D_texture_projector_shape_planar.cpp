/*
 * Places a flat square in the scene with an inherited handle and derives from that placement a
 * matrix for texture coordinates. The model is a fixed plane file, and its bounding box supplies
 * both the pivot and the drawn square. The pivot is therefore placed after the model is loaded,
 * and again after a stored placement is read.
 */
#include "keystone/3d/kvn_widget3D_texture_projector_shape_planar.h"

#include <tinyxml.h>

#include <exception>

#include "foundation/files/kvn_app_folders.h"
#include "foundation/gl/kvn_gl_capability_guard.h"
#include "foundation/gl/kvn_gl_matrix.h"
#include "foundation/gl/kvn_gl_state.h"
#include "foundation/math/kvn_color.h"
#include "foundation/report/kvn_report.h"
#include "keystone/models/kvn_filebased_3D_selectable_group_member.h"

namespace {

// The most grid lines drawn in either direction: a placement read from a
// file with an absurd scale must not stall the drawing.
constexpr int projector_max_grid_lines = 1000;

// One glBegin block for each line, because GL does not allow the matrix to change between glBegin
// and glEnd, and draw_shape() moves it after every line.
void projector_line(const vec3f& a, const vec3f& b) {
    glBegin(GL_LINES);
    glVertex3f(a.x, a.y, a.z);
    glVertex3f(b.x, b.y, b.z);
    glEnd();
}

void projector_square(GLenum mode, const vec3f (&corners)[4]) {
    glBegin(mode);
    for (const vec3f& c : corners) glVertex3f(c.x, c.y, c.z);
    glEnd();
}

}  // namespace

kvn_widget3D_texture_projector_shape_planar::kvn_widget3D_texture_projector_shape_planar(kvn_config& config)
    : kvn_3D_selectable_group_member(nullptr), kvn_filebased_3D_object_with_handle(config) {
    kvn_filebased_3D_object_with_handle::load(plane_path());
    extra_panel = {};
    place_pivot();
    part_mask = ring_z_bit;
}

std::string kvn_widget3D_texture_projector_shape_planar::plane_path() {
    return working_dir_path("skin/objects/mapping_objects/uv_plane.obj").utf8_string();
}

bool kvn_widget3D_texture_projector_shape_planar::load(const std::string& /*path*/) {
    return kvn_filebased_3D_object_with_handle::load(plane_path());
}

void kvn_widget3D_texture_projector_shape_planar::place_pivot() {
    if (!model) return;
    const vec3f& low = model->bbox_min;
    const vec3f& high = model->bbox_max;
    set_pivot(
        {low.x + (high.x - low.x) * 0.5f, low.y + (high.y - low.y) * 0.5f, low.z + (high.z - low.z) * 0.5f, 0.0f});
}

void kvn_widget3D_texture_projector_shape_planar::load(const TiXmlElement& element) {
    try {
        if (const TiXmlElement* handle = element.FirstChildElement("ObjectHandle3D")) load_xml(*handle);
        // Comes after load_xml() so that the pivot is the centre of the model's box whatever the
        // stored handle held. It also runs when the element has no handle.
        place_pivot();
    } catch (const std::exception& error) {
        KVN_ERROR(error.what());
    } catch (...) {
        KVN_ERROR("LS004: Cannot load kvn_widget3D_texture_projector_shape_planar. Possibly corrupted file.");
    }
}

void kvn_widget3D_texture_projector_shape_planar::draw_shape(bool with_handle) {
    matrix_mode_modelview();
    push_matrix();
    // The inner matrix is for the plane: once it is popped, draw_parts() works without the
    // transform applied below.
    push_matrix();
    apply_transform(true);
    {
        const gl_capability_guard texture(GL_TEXTURE_2D, false);
        const vec3f low = model ? model->bbox_min : vec3f{};
        const vec3f high = model ? model->bbox_max : vec3f{};
        // The x extent serves for y too: the plane is square.
        const vec3f corners[4] = {
            {low.x, low.x, low.z}, {low.x, high.x, low.z}, {high.x, high.x, low.z}, {high.x, low.x, low.z}};
        glLineWidth(5.0f);
        set_color(kvn_color{0.9f, 0.9f, 0.9f, 0.4f});
        projector_square(GL_TRIANGLE_FAN, corners);
        const gl_capability_guard smooth(GL_LINE_SMOOTH, true);
        set_color(kvn_color{1.0f, 1.0f, 0.0f, 1.0f});
        projector_square(GL_LINE_LOOP, corners);
        const t_vec4& scale = get_scale();
        push_matrix();
        // On a plane of side 1, a step of 1 / scale is one scene unit once scaled. Scale 2.5 draws
        // lines at 0, 0.4 and 0.8. A scale of 0 or less ends the loop before any division.
        for (int i = 0; i < projector_max_grid_lines && static_cast<float>(i) < scale[0]; ++i) {
            projector_line(corners[0], corners[1]);
            translate_matrix(1.0f / scale[0], 0.0f, 0.0f);
        }
        pop_matrix();
        push_matrix();
        for (int j = 0; j < projector_max_grid_lines && static_cast<float>(j) < scale[1]; ++j) {
            projector_line(corners[0], corners[3]);
            translate_matrix(0.0f, 1.0f / scale[1], 0.0f);
        }
        pop_matrix();
        glLineWidth(1.0f);
    }
    pop_matrix();
    if (with_handle && show_handle) draw_parts();
    pop_matrix();
}

kvn_mat4 kvn_widget3D_texture_projector_shape_planar::uv_projection_matrix() const {
    const t_vec4& pivot = get_pivot();
    const t_vec4& scale = get_scale();
    const t_vec4& position = get_position();
    kvn_mat4 m = mat4_translate(mat4_identity(), pivot[0], pivot[1], pivot[2]);
    m = mat4_multiply(m, mat4_inverse(get_rotation()));
    // The reciprocal undoes the plane's size: with scale 4, an x offset of 2 from the pivot
    // becomes 0.5. The moves by plus and minus the pivot keep turn and scale centred on it. No
    // component of the scale may be 0 here.
    m = mat4_scale(m, 1.0f / scale[0], 1.0f / scale[1], 1.0f / scale[2]);
    m = mat4_translate(m, -pivot[0], -pivot[1], -pivot[2]);
    return mat4_translate(m, -position[0], -position[1], position[2]);
}
