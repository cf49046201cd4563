/*
 * Turns a square grid of control points into a Bezier surface with position, colour and texture
 * coordinates, and draws it in one of two ways. draw_mesh evaluates the surface on the CPU into
 * vertex and index buffers, which are kept until dirty_ is set again. The other way loads the
 * control points into OpenGL's evaluators: setup_evaluators has to run before draw_grid_fill or
 * draw_grid_lines, which draw whatever maps the context holds. draw_border needs no such setup, as
 * it loads its own curves. Drawing, rebuilding and destruction need a current GL context.
 */
#include "keystone/elements/kvn_keystone2_warp_surface.h"

#include <algorithm>
#include <cfloat>

#include "foundation/gl/kvn_gl_capability_guard.h"
#include "foundation/gl/kvn_gl_matrix.h"
#include "foundation/gl/kvn_gl_state.h"
#include "foundation/math/kvn_vec3_curve.h"

namespace {

// Shared by the grid lines and the outline of an unselected element, so both change together.
constexpr float warp_grey = 0.55f;

// The control point of attribute for one pivot (three components).
vec3f warp_control_value(const kvn_warp_grid& grid, const kvn_warp_control_point& point, int attribute) {
    switch (attribute) {
        case kvn_keystone2_warp_surface::attribute_position:
            return vec3f{static_cast<float>(point.x), static_cast<float>(point.y), 0.0f};
        case kvn_keystone2_warp_surface::attribute_texture:
            // Helper coordinates are taken as they are; the uv offset moves only the content's
            // coordinates below.
            if (grid.helper_spans_grid) return vec3f{static_cast<float>(point.u), static_cast<float>(point.v), 0.0f};
            return vec3f{static_cast<float>(point.uv_x + grid.uv_offset_x),
                         static_cast<float>(point.uv_y + grid.uv_offset_y), 0.0f};
        default: return vec3f{point.r, point.g, point.b};
    }
}

// The row curves: for every step m of the column parameter, the n column
// curves evaluated at m / p, as the control points of one curve across the
// columns (3 floats a point).
std::vector<std::vector<float>> warp_row_curves(const kvn_warp_grid& grid, int attribute) {
    // Evaluating along the columns first and across them afterwards gives the same surface as the
    // full two-parameter sum, but the column curves are evaluated only once per step and not once
    // per vertex.
    const int n = grid.pivots_per_side;
    const int p = grid.precision;
    std::vector<vec3_curve> columns;
    columns.reserve(static_cast<std::size_t>(n));
    std::vector<float> column_points(static_cast<std::size_t>(n) * 3);
    for (int c = 0; c < n; ++c) {
        for (int r = 0; r < n; ++r) {
            // Points are stored column by column: with n = 3, column 1 and row 2 is point 1 * 3 +
            // 2 = 5. The evaluator strides and the border offsets further down rely on the same
            // order.
            const vec3f value = warp_control_value(grid, grid.points[static_cast<std::size_t>(c * n + r)], attribute);
            column_points[static_cast<std::size_t>(r) * 3] = value.x;
            column_points[static_cast<std::size_t>(r) * 3 + 1] = value.y;
            column_points[static_cast<std::size_t>(r) * 3 + 2] = value.z;
        }
        columns.emplace_back(3, static_cast<std::uint32_t>(n), column_points.data());
    }
    const float step = 1.0f / static_cast<float>(p);
    // Both ends of the parameter range are included, hence p + 1 rows: p = 4 gives the parameters
    // 0, 0.25, 0.5, 0.75 and 1.
    std::vector<std::vector<float>> rows(static_cast<std::size_t>(p) + 1);
    for (int m = 0; m <= p; ++m) {
        const float s = static_cast<float>(m) * step;
        auto& row = rows[static_cast<std::size_t>(m)];
        row.resize(static_cast<std::size_t>(n) * 3);
        for (int c = 0; c < n; ++c) {
            vec3f value;
            columns[static_cast<std::size_t>(c)].evaluate(s, value, vec3_curve::kind_bezier);
            row[static_cast<std::size_t>(c) * 3] = value.x;
            row[static_cast<std::size_t>(c) * 3 + 1] = value.y;
            row[static_cast<std::size_t>(c) * 3 + 2] = value.z;
        }
    }
    return rows;
}

// Inverted on purpose, so that the first point grown into it sets all four sides. Without points
// the box stays inverted, with x1 greater than x2, and callers have to expect that.
kvn_warp_bounds warp_empty_bounds() { return {FLT_MAX, FLT_MAX, -FLT_MAX, -FLT_MAX}; }

void warp_grow(kvn_warp_bounds& bounds, double x, double y) {
    bounds.x1 = std::min(bounds.x1, static_cast<float>(x));
    bounds.y1 = std::min(bounds.y1, static_cast<float>(y));
    bounds.x2 = std::max(bounds.x2, static_cast<float>(x));
    bounds.y2 = std::max(bounds.y2, static_cast<float>(y));
}

}  // namespace

bool kvn_warp_grid::is_valid() const {
    // The range tests come first and short-circuit, so the product is formed only for a small
    // positive side. The exact point count is what lets the other methods index c * n + r without
    // further checks.
    return pivots_per_side >= 2 && pivots_per_side <= kvn_keystone2_warp_surface::max_pivots_per_side &&
           precision >= kvn_keystone2_warp_surface::min_precision &&
           precision <= kvn_keystone2_warp_surface::max_precision &&
           points.size() == static_cast<std::size_t>(pivots_per_side * pivots_per_side);
}

kvn_keystone2_warp_surface::~kvn_keystone2_warp_surface() {
    if (vao_ != 0) glDeleteVertexArrays(1, &vao_);
    if (vertex_buffer_ != 0) glDeleteBuffers(1, &vertex_buffer_);
    if (index_buffer_ != 0) glDeleteBuffers(1, &index_buffer_);
}

void kvn_keystone2_warp_surface::evaluate_pivot_surface(const kvn_warp_grid& grid, std::vector<float>& out,
                                                        int attribute, std::size_t offset, std::size_t stride) {
    // An invalid grid leaves out untouched.
    if (!grid.is_valid()) return;
    const int p = grid.precision;
    const std::size_t vertex_count = static_cast<std::size_t>(p + 1) * static_cast<std::size_t>(p + 1);
    const std::size_t written = attribute == attribute_colour ? 4 : 2;
    // The last vertex needs room only for its own components, not for a whole stride. With
    // precision 4, stride 8, offset 6 and two components this is 6 + 8 * 24 + 2 = 200 floats,
    // exactly 25 vertices of 8. A larger buffer is never shrunk, so several attributes can be
    // written into the same one.
    const std::size_t needed = offset + stride * (vertex_count - 1) + written;
    if (out.size() < needed) out.resize(needed, 0.0f);

    const auto rows = warp_row_curves(grid, attribute);
    const float step = 1.0f / static_cast<float>(p);
    for (int m = 0; m <= p; ++m) {
        const vec3_curve row(3, static_cast<std::uint32_t>(grid.pivots_per_side),
                             rows[static_cast<std::size_t>(m)].data());
        for (int k = 0; k <= p; ++k) {
            vec3f value;
            row.evaluate(static_cast<float>(k) * step, value, vec3_curve::kind_bezier);
            // m is the step along the columns and k the step across them. build_mesh_indices
            // numbers vertices in the same way, so the two must change together.
            float* at = out.data() + offset + stride * static_cast<std::size_t>(m * (p + 1) + k);
            at[0] = value.x;
            at[1] = value.y;
            if (attribute == attribute_colour) {
                at[2] = value.z;
                // The mesh is opaque: a point's own alpha is used only by setup_evaluators.
                at[3] = 1.0f;
            }
        }
    }
}

std::vector<float> kvn_keystone2_warp_surface::build_mesh_vertices(const kvn_warp_grid& grid) {
    std::vector<float> vertices;
    if (!grid.is_valid()) return vertices;
    const std::size_t side = static_cast<std::size_t>(grid.precision) + 1;
    // Sized for all attributes at once; the three passes then fill position at floats 0 and 1,
    // colour at 2 to 5 and texture at 6 and 7. The pointer offsets in rebuild_mesh_buffers repeat
    // this layout.
    vertices.assign(side * side * floats_per_vertex, 0.0f);
    evaluate_pivot_surface(grid, vertices, attribute_position, 0, floats_per_vertex);
    evaluate_pivot_surface(grid, vertices, attribute_colour, 2, floats_per_vertex);
    evaluate_pivot_surface(grid, vertices, attribute_texture, 6, floats_per_vertex);
    return vertices;
}

void kvn_keystone2_warp_surface::build_mesh_indices(int precision, std::vector<std::uint32_t>& out) {
    out.clear();
    // Has to precede the unsigned conversion, which would turn a negative precision into a huge
    // count.
    if (precision < 1) return;
    const auto p = static_cast<std::uint32_t>(precision);
    out.reserve(static_cast<std::size_t>(p) * p * 6);
    const auto at = [p](std::uint32_t m, std::uint32_t k) { return m * (p + 1) + k; };
    for (std::uint32_t m = 0; m < p; ++m) {
        for (std::uint32_t k = 0; k < p; ++k) {
            // Each cell is split along one diagonal into two triangles of equal winding. With p =
            // 2 there are three vertices a row, so the first cell gives 0, 1, 3 and 1, 4, 3, and
            // the whole mesh has 24 indices.
            out.insert(out.end(), {at(m, k), at(m, k + 1), at(m + 1, k)});
            out.insert(out.end(), {at(m, k + 1), at(m + 1, k + 1), at(m + 1, k)});
        }
    }
}

kvn_warp_bounds kvn_keystone2_warp_surface::output_bounds(const kvn_warp_grid& grid) {
    kvn_warp_bounds bounds = warp_empty_bounds();
    // Uses control points, not surface points. A Bezier surface stays within the hull of its
    // control points, so the box encloses it but can be larger: heights 0, 1, 0 along a curve
    // reach only 0.5.
    for (const auto& point : grid.points) warp_grow(bounds, point.x, point.y);
    return bounds;
}

kvn_warp_bounds kvn_keystone2_warp_surface::texture_bounds(const kvn_warp_grid& grid) {
    kvn_warp_bounds bounds = warp_empty_bounds();
    // The uv offset is left out, so these bounds do not move with it.
    for (const auto& point : grid.points) warp_grow(bounds, point.uv_x, point.uv_y);
    return bounds;
}

void kvn_keystone2_warp_surface::ensure_gl_names() {
    if (vertex_buffer_ == 0) glGenBuffers(1, &vertex_buffer_);
    if (index_buffer_ == 0) glGenBuffers(1, &index_buffer_);
    if (vao_ == 0) glGenVertexArrays(1, &vao_);
}

void kvn_keystone2_warp_surface::rebuild_mesh_buffers(const kvn_warp_grid& grid) {
    // Cleared even when the grid turns out invalid. The index count is then 0 and nothing is drawn
    // until the surface is marked dirty again, which avoids a rebuild attempt on each draw.
    dirty_ = false;
    ++rebuild_count_;
    const std::vector<float> vertices = build_mesh_vertices(grid);
    std::vector<std::uint32_t> indices;
    if (!vertices.empty()) build_mesh_indices(grid.precision, indices);
    index_count_ = indices.size();
    if (index_count_ == 0) return;

    ensure_gl_names();
    const auto vertex_bytes = static_cast<GLsizeiptr>(vertices.size() * sizeof(float));
    const auto index_bytes = static_cast<GLsizeiptr>(indices.size() * sizeof(std::uint32_t));
    glBindBuffer(GL_ARRAY_BUFFER, vertex_buffer_);
    glBufferData(GL_ARRAY_BUFFER, vertex_bytes, nullptr, GL_STATIC_DRAW);
    glBufferData(GL_ARRAY_BUFFER, vertex_bytes, vertices.data(), GL_STATIC_DRAW);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, index_buffer_);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, index_bytes, nullptr, GL_STATIC_DRAW);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, index_bytes, indices.data(), GL_STATIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);

    constexpr GLsizei stride = floats_per_vertex * sizeof(float);
    glBindVertexArray(vao_);
    // The pointer calls below record the buffer bound to GL_ARRAY_BUFFER at that moment, and their
    // last arguments are byte offsets into it. The enabled client states are recorded in the
    // vertex array as well.
    glBindBuffer(GL_ARRAY_BUFFER, vertex_buffer_);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, index_buffer_);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_COLOR_ARRAY);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glVertexPointer(2, GL_FLOAT, stride, reinterpret_cast<const void*>(0));
    glColorPointer(4, GL_FLOAT, stride, reinterpret_cast<const void*>(2 * sizeof(float)));
    glTexCoordPointer(2, GL_FLOAT, stride, reinterpret_cast<const void*>(6 * sizeof(float)));
    // The vertex array is released first because the index buffer binding belongs to it; unbinding
    // that buffer earlier would remove it from the vertex array.
    glBindVertexArray(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
}

void kvn_keystone2_warp_surface::draw_mesh(const kvn_warp_grid& grid, double offset_x, double offset_y) {
    // The grid is read only while dirty, so a changed grid shows no effect until dirty_ is set.
    if (dirty_) rebuild_mesh_buffers(grid);
    draw_mesh_buffers(offset_x, offset_y);
}

void kvn_keystone2_warp_surface::draw_mesh_buffers(double offset_x, double offset_y) const {
    if (index_count_ == 0 || vao_ == 0) return;
    matrix_mode_modelview();
    push_matrix();
    // The offset is applied by the matrix, so moving the mesh needs no rebuild.
    translate_matrix(static_cast<float>(offset_x), static_cast<float>(offset_y), 0.0f);
    glBindVertexArray(vao_);
    // Needed on each draw: the unbind below happens while the vertex array is still bound and so
    // clears its index buffer.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, index_buffer_);
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(index_count_), GL_UNSIGNED_INT, nullptr);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    glBindVertexArray(0);
    pop_matrix();
}

void kvn_keystone2_warp_surface::setup_evaluators(const kvn_warp_grid& grid, bool with_opacity_alpha, float opacity,
                                                  bool texture_space) {
    // The maps of an earlier call stay loaded in this case.
    if (!grid.is_valid()) return;
    const int n = grid.pivots_per_side;
    std::vector<float> vertices;
    std::vector<float> texture;
    std::vector<float> colours;
    vertices.reserve(grid.points.size() * 3);
    texture.reserve(grid.points.size() * 2);
    colours.reserve(grid.points.size() * 4);
    // In texture space the surface itself is laid out at the uv coordinates without the offset, so
    // the texture lookup drops it too and both stay aligned.
    const double offset_x = texture_space ? 0.0 : grid.uv_offset_x;
    const double offset_y = texture_space ? 0.0 : grid.uv_offset_y;
    for (const auto& point : grid.points) {
        vertices.push_back(static_cast<float>(texture_space ? point.uv_x : point.x));
        vertices.push_back(static_cast<float>(texture_space ? point.uv_y : point.y));
        vertices.push_back(0.0f);
        if (grid.helper_spans_grid) {
            texture.push_back(static_cast<float>(point.u));
            texture.push_back(static_cast<float>(point.v));
        } else {
            texture.push_back(static_cast<float>(point.uv_x + offset_x));
            texture.push_back(static_cast<float>(point.uv_y + offset_y));
        }
        colours.insert(colours.end(), {point.r, point.g, point.b, with_opacity_alpha ? opacity : point.a});
    }
    // The first parameter runs along a column and the second across the columns: with n = 4 the
    // vertex strides are 3 and 12 floats. OpenGL copies the control points, so the local vectors
    // may go away afterwards.
    glMap2f(GL_MAP2_VERTEX_3, 0.0f, 1.0f, 3, n, 0.0f, 1.0f, 3 * n, n, vertices.data());
    glMap2f(GL_MAP2_TEXTURE_COORD_2, 0.0f, 1.0f, 2, n, 0.0f, 1.0f, 2 * n, n, texture.data());
    glMap2f(GL_MAP2_COLOR_4, 0.0f, 1.0f, 4, n, 0.0f, 1.0f, 4 * n, n, colours.data());
    glMapGrid2f(grid.precision, 0.0f, 1.0f, grid.precision, 0.0f, 1.0f);
}

void kvn_keystone2_warp_surface::draw_grid_fill(int precision) {
    const gl_capability_guard multisample(GL_MULTISAMPLE, true);
    const gl_capability_guard colour_map(GL_MAP2_COLOR_4, true);
    // The range must match the precision given to setup_evaluators, or only part of the surface is
    // covered or it is overrun. No vertices come out unless GL_MAP2_VERTEX_3 is enabled, which is
    // not done here.
    glEvalMesh2(GL_FILL, 0, precision, 0, precision);
}

void kvn_keystone2_warp_surface::draw_grid_lines(int precision, int edit_mode, int type) {
    if (edit_mode <= 0 || type == 1) return;
    const gl_capability_guard smooth(GL_LINE_SMOOTH, true);
    // Takes effect only while GL_MAP2_COLOR_4 is off, since an enabled colour map supplies the
    // colours instead.
    set_color(kvn_color{warp_grey, warp_grey, warp_grey, 1.0f});
    glMapGrid2f(precision, 0.0f, 1.0f, precision, 0.0f, 1.0f);
    glEvalMesh2(GL_LINE, 0, precision, 0, precision);
}

void kvn_keystone2_warp_surface::draw_border(const kvn_warp_grid& grid, bool texture_space) {
    if (!grid.is_valid()) return;
    const int n = grid.pivots_per_side;
    std::vector<float> points;
    points.reserve(grid.points.size() * 3);
    for (const auto& point : grid.points) {
        points.push_back(static_cast<float>(texture_space ? point.uv_x : point.x));
        points.push_back(static_cast<float>(texture_space ? point.uv_y : point.y));
        points.push_back(0.0f);
    }
    const gl_capability_guard smooth(GL_LINE_SMOOTH, true);
    const gl_capability_guard curve_map(GL_MAP1_VERTEX_3, true);
    const float* data = points.data();
    // First and last column, then first and last row. The outer control points alone define the
    // edges of a Bezier surface, so these curves follow its border exactly. With n = 3 the curves
    // start at floats 0, 18, 0 and 6, with stride 3 along a column and 9 across the columns.
    draw_curve(data, 3, n, grid.precision);
    draw_curve(data + 3 * n * (n - 1), 3, n, grid.precision);
    draw_curve(data, 3 * n, n, grid.precision);
    draw_curve(data + 3 * (n - 1), 3 * n, n, grid.precision);
}

kvn_color kvn_keystone2_warp_surface::outline_colour(bool selected) {
    if (selected) return kvn_color{1.0f, 0.6313725709915161f, 0.0f, 1.0f};
    return kvn_color{warp_grey, warp_grey, warp_grey, 1.0f};
}

void kvn_keystone2_warp_surface::draw_curve(const float* points, int stride, int count, int precision) {
    // The stride counts floats, not bytes. GL_MAP1_VERTEX_3 must be enabled, as draw_border does,
    // or no vertices are generated.
    glMap1f(GL_MAP1_VERTEX_3, 0.0f, 1.0f, stride, count, points);
    glMapGrid1f(precision, 0.0f, 1.0f);
    glEvalMesh1(GL_LINE, 0, precision);
}
