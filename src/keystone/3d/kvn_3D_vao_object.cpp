/*
 * Derives the placement values of a model from its bounding box and manages the lifetime of its GL
 * names, where 0 means no object.
 */
#include "keystone/3d/kvn_3D_vao_object.h"

#include <algorithm>

kvn_3D_vao_object::~kvn_3D_vao_object() { release_gl_objects(); }

vec3f kvn_3D_vao_object::inverse_extents() const {
    return {1.0f / (bbox_max.x - bbox_min.x), 1.0f / (bbox_max.y - bbox_min.y), 1.0f / (bbox_max.z - bbox_min.z)};
}

vec3f kvn_3D_vao_object::centre_offset() const {
    return {-(bbox_min.x + bbox_max.x) / 2.0f, 0.0f, -(bbox_min.z + bbox_max.z) / 2.0f};
}

// Extents of 2, 4 and 1 give inverses 0.5, 0.25 and 1, so the scale is 0.25 and the longest side
// becomes 1.
float kvn_3D_vao_object::fit_scale() const {
    const vec3f inverse = inverse_extents();
    return std::min({inverse.x, inverse.y, inverse.z});
}

vec3f kvn_3D_vao_object::unique_vertex(unsigned index) const {
    if (index >= unique_vertices.size()) return {};
    return unique_vertices[index];
}

void kvn_3D_vao_object::release_gl_objects() {
    // Zeroing the names afterwards makes a second call, such as the one from the destructor,
    // delete nothing.
    if (vao != 0) glDeleteVertexArrays(1, &vao);
    for (GLuint* buffer : {&vertex_buffer, &index_buffer, &unique_vertex_buffer}) {
        if (*buffer != 0) glDeleteBuffers(1, buffer);
        *buffer = 0;
    }
    vao = 0;
}

// Call release_gl_objects() first if the names still own objects: once zeroed here, they can no
// longer be deleted through this class.
void kvn_3D_vao_object::reset() {
    vao = 0;
    vertex_buffer = 0;
    index_buffer = 0;
    unique_vertex_buffer = 0;
    bbox_min = {};
    bbox_max = {};
    uv_flag = 1;
}
