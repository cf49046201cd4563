// kvn_3D_vao_object: the GL vertex array object of a 3D model with its
// buffers, its list of distinct vertex positions and its bounding box.
//
// vertex_buffer holds all positions, then all normals, then all texture
// coordinates; index_buffer holds 32-bit triangle indices;
// unique_vertex_buffer holds unique_vertices as three floats a vertex
// (stride 12 bytes). A vertex index in the 3D mapping is an index into
// unique_vertices (and unique_vertex_buffer).
//
// GUI thread only, with the program's GL context current whenever GL
// objects are deleted.
#pragma once
#include <GL/glew.h>

#include <cstdint>
#include <vector>

#include "foundation/math/kvn_vec3f.h"

class kvn_3D_vao_object {
public:
    kvn_3D_vao_object() = default;
    // Deletes the VAO and the three buffers.
    virtual ~kvn_3D_vao_object();
    kvn_3D_vao_object(const kvn_3D_vao_object&) = delete;
    kvn_3D_vao_object& operator=(const kvn_3D_vao_object&) = delete;

    // Fills unique_vertices (sorted with vec3f::less, equal neighbours
    // removed) and unique_vertex_buffer from the model.
    virtual void build_unique_vertices() = 0;

    // (1 / x extent, 1 / y extent, 1 / z extent) of the bounding box.
    vec3f inverse_extents() const;
    // Moves the centre of the footprint in x and z onto the origin; y stays.
    vec3f centre_offset() const;
    // 1 / the largest extent: the smallest component of inverse_extents.
    float fit_scale() const;
    // The entry of unique_vertices; (0, 0, 0) for an index past the list.
    vec3f unique_vertex(unsigned index) const;

    // Deletes the VAO and the three buffers and sets their names to 0.
    void release_gl_objects();
    // Sets the four names to 0 without deleting them, the bounding box to
    // zero and uv_flag to 1.
    void reset();

    GLuint vao = 0;
    GLuint vertex_buffer = 0;
    GLuint index_buffer = 0;
    GLuint unique_vertex_buffer = 0;
    std::uint8_t has_normals = 0;
    std::uint8_t has_texcoords = 0;
    // 1 until a model brings its own texture coordinates (the loader sets 0).
    std::int32_t uv_flag = 1;
    std::vector<vec3f> unique_vertices;
    vec3f bbox_min;
    vec3f bbox_max;
};
