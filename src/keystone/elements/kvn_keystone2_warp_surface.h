// kvn_keystone2_warp_surface: the warp surface of a mapping element. The
// element's n x n grid pivots are the control points of a tensor-product
// Bezier surface (each grid column one curve, the column curves combined
// across the columns); the surface is evaluated into a triangle mesh of
// (p + 1) x (p + 1) vertices, p the element's grade, uploaded as static
// buffers and drawn with one indexed call. The editor views draw the same
// surface with GL's own evaluators (filled, grid lines, border curves).
//
// The surface knows nothing of pivots or widgets: the element describes its
// grid as a kvn_warp_grid (a snapshot of its pivots) whenever it rebuilds or
// draws the overlay. The mesh is rebuilt only when marked dirty; GL names
// are made at the first upload, so an element can be made and loaded
// without a GL context.
//
// Vertex: 8 floats, position x y, colour r g b a (a always 1), texture u v.
// Vertex (m, k), m the step along a column's pivots and k the step across
// the columns, is at m * (p + 1) + k.
//
// GUI thread only, with the program's GL context current for the GL calls.
#pragma once
#include <GL/glew.h>

#include <cstddef>
#include <cstdint>
#include <vector>

#include "foundation/math/kvn_color.h"

// One grid pivot as the surface reads it.
struct kvn_warp_control_point {
    double x = 0.0;  // pivot position (mapping view, without the element offset)
    double y = 0.0;
    double uv_x = 0.0;  // UV handle position (texture space)
    double uv_y = 0.0;
    double u = 0.0;  // the pivot's uv pair: column / (n - 1), row / (n - 1) unless edited
    double v = 0.0;
    float r = 1.0f;
    float g = 1.0f;
    float b = 1.0f;
    float a = 1.0f;
};

// The element's grid: n pivots per side, column-major (column c, row r at
// c * n + r), the grade p, the UV handle offset and whether a helper image
// spans the grid from 0 to 1 (helper image shown and "Use Element UV" off).
struct kvn_warp_grid {
    int pivots_per_side = 2;
    int precision = 10;
    std::vector<kvn_warp_control_point> points;
    double uv_offset_x = 0.0;
    double uv_offset_y = 0.0;
    bool helper_spans_grid = false;

    // n in 2..8, p in 2..128 and n * n points: anything else has no mesh.
    bool is_valid() const;
};

// A bounding rectangle; empty ones stay at (FLT_MAX, FLT_MAX, -FLT_MAX, -FLT_MAX).
struct kvn_warp_bounds {
    float x1;
    float y1;
    float x2;
    float y2;
};

class kvn_keystone2_warp_surface {
public:
    static constexpr int attribute_position = 0;
    static constexpr int attribute_texture = 1;
    static constexpr int attribute_colour = 2;
    static constexpr int floats_per_vertex = 8;
    static constexpr int max_pivots_per_side = 8;
    static constexpr int min_precision = 2;
    static constexpr int max_precision = 128;

    kvn_keystone2_warp_surface() = default;
    ~kvn_keystone2_warp_surface();  // deletes the GL names (with the context current)
    kvn_keystone2_warp_surface(const kvn_keystone2_warp_surface&) = delete;
    kvn_keystone2_warp_surface& operator=(const kvn_keystone2_warp_surface&) = delete;

    // --- CPU side (no GL) ---
    // Writes the attribute (position, texture or colour) of every mesh vertex
    // into out (grown to fit), from float offset on, stepping by stride.
    // Position and texture write 2 floats, colour r g b and 1. An invalid
    // grid writes nothing.
    static void evaluate_pivot_surface(const kvn_warp_grid& grid, std::vector<float>& out, int attribute,
                                       std::size_t offset, std::size_t stride);
    // The interleaved vertices ((p + 1)^2 * 8 floats); empty for an invalid grid.
    static std::vector<float> build_mesh_vertices(const kvn_warp_grid& grid);
    // p * p * 6 indices: per quad (m, k) the triangles
    // (v(m,k), v(m,k+1), v(m+1,k)) and (v(m,k+1), v(m+1,k+1), v(m+1,k)).
    static void build_mesh_indices(int precision, std::vector<std::uint32_t>& out);
    // Bounds of the pivot positions (the element's hit area in the mapping
    // view) and of the UV handle positions (the UV handle's in the UV view).
    static kvn_warp_bounds output_bounds(const kvn_warp_grid& grid);
    static kvn_warp_bounds texture_bounds(const kvn_warp_grid& grid);

    // --- the mesh ---
    void mark_dirty() { dirty_ = true; }
    bool is_dirty() const { return dirty_; }
    // Evaluates and uploads the mesh; clears the dirty mark (also for an
    // invalid grid, which leaves nothing to draw).
    void rebuild_mesh_buffers(const kvn_warp_grid& grid);
    // Rebuilds when dirty, then draws.
    void draw_mesh(const kvn_warp_grid& grid, double offset_x, double offset_y);
    // Draws the uploaded triangles translated by the element offset; the
    // caller has set up client arrays, program and texture. Leaves the
    // modelview matrix mode current.
    void draw_mesh_buffers(double offset_x, double offset_y) const;
    // Index count of the uploaded mesh (0: nothing to draw).
    std::size_t uploaded_index_count() const { return index_count_; }
    // How many times the mesh was evaluated and uploaded.
    std::uint64_t rebuild_count() const { return rebuild_count_; }
    GLuint vertex_array() const { return vao_; }

    // --- GL evaluator overlay of the editor views ---
    // Loads the grid into GL_MAP2_VERTEX_3, GL_MAP2_TEXTURE_COORD_2 and
    // GL_MAP2_COLOR_4 and sets the map grid to p steps. Vertices are the
    // UV handle positions in texture space, else the pivot positions;
    // texture coordinates the uv pairs when the helper spans the grid,
    // else the UV handle positions plus the UV offset (no offset in texture
    // space); colour alpha is opacity when with_opacity_alpha, else each
    // pivot's own. The element passes opacity = fopacity for types 0 and 1
    // with its opacity flag set, and asks with_opacity_alpha false otherwise.
    static void setup_evaluators(const kvn_warp_grid& grid, bool with_opacity_alpha, float opacity, bool texture_space);
    // glEvalMesh2 GL_FILL over 0..p with multisampling and the colour map on.
    static void draw_grid_fill(int precision);
    // Grid lines in grey; none in edit mode 0 ("Lock") nor for type 1.
    static void draw_grid_lines(int precision, int edit_mode, int type);
    // The four border curves (first and last column, first and last row)
    // in the current colour, which the caller sets (set_draw_colour).
    static void draw_border(const kvn_warp_grid& grid, bool texture_space);
    // The border's colour: orange for a selected element, else grey.
    static kvn_color outline_colour(bool selected);
    // One evaluator curve of count points (3 floats each, stride floats
    // apart), p steps.
    static void draw_curve(const float* points, int stride, int count, int precision);

private:
    void ensure_gl_names();

    bool dirty_ = true;
    GLuint vao_ = 0;
    GLuint vertex_buffer_ = 0;
    GLuint index_buffer_ = 0;
    std::size_t index_count_ = 0;
    std::uint64_t rebuild_count_ = 0;
};
