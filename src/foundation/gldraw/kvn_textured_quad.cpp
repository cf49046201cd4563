/*
 * Draws rectangles with client-side vertex and texture-coordinate arrays. The simple variants only
 * fill in default arguments and end in draw_textured_quad, which draws the filled quad and then,
 * if asked, its outline. The overlay variant first sets up a matrix that places a unit square on
 * the fitted rectangle; the multitexture variant has its own draw, since it feeds several texture
 * units.
 */
#include "foundation/gldraw/kvn_textured_quad.h"

#include <algorithm>
#include <utility>

#include "foundation/gl/kvn_gl_capability_guard.h"
#include "foundation/gl/kvn_gl_dispatch.h"
#include "foundation/gl/kvn_gl_limits.h"
#include "foundation/gl/kvn_gl_matrix.h"
#include "foundation/gl/kvn_gl_matrix_scope.h"
#include "foundation/gl/kvn_gl_state.h"
#include "foundation/math/kvn_rect_transform.h"

namespace {

// Lifts the outline off the quad's own plane, so that the two do not compete at equal depth.
constexpr float outline_depth_offset = 0.0001f;

// The four corners of a rectangle in triangle-fan order, two floats each.
struct quad_corners {
    GLfloat values[8];
    // For (0, 0, 2, 1) the order is (0, 0), (0, 1), (2, 1), (2, 0). Positions and texture
    // coordinates both use it, which pairs their corners.
    explicit quad_corners(const kvn_rect& r) : values{r.x1, r.y1, r.x1, r.y2, r.x2, r.y2, r.x2, r.y1} {}
};

kvn_rect unit_square() { return kvn_rect(0.0f, 0.0f, 1.0f, 1.0f); }

kvn_rect texture_rect_to(double u, double v) {
    return kvn_rect(0.0f, 0.0f, static_cast<float>(u), static_cast<float>(v));
}

void draw_filled(const kvn_rect& rectangle, const kvn_rect& texture_rect, GLuint texture, const kvn_color& fill) {
    const gl_capability_guard texturing(GL_TEXTURE_2D, true);
    if (texture != 0) kvn_gl.BindTexture(GL_TEXTURE_2D, texture);
    set_color(fill);
    // Both arrays must live until DrawArrays, because GL stores only their addresses.
    const quad_corners vertices(rectangle);
    const quad_corners coordinates(texture_rect);
    kvn_gl.EnableClientState(GL_TEXTURE_COORD_ARRAY);
    kvn_gl.VertexPointer(2, GL_FLOAT, 0, vertices.values);
    kvn_gl.TexCoordPointer(2, GL_FLOAT, 0, coordinates.values);
    kvn_gl.DrawArrays(GL_TRIANGLE_FAN, 0, 4);
    // Left enabled, the array would make later draws fetch coordinates from this function's dead
    // stack memory.
    kvn_gl.DisableClientState(GL_TEXTURE_COORD_ARRAY);
    if (texture != 0) kvn_gl.BindTexture(GL_TEXTURE_2D, 0);
}

void draw_outline_above(const kvn_rect& rectangle, const kvn_color& outline_color) {
    // The translation must reach the model-view matrix, whatever mode was current. The opposite
    // translation afterwards takes the place of a push and pop, and the mode stays model-view.
    matrix_mode_modelview();
    translate_matrix(0.0f, 0.0f, outline_depth_offset);
    set_color(outline_color);
    rectangle.draw_outline();
    translate_matrix(0.0f, 0.0f, -outline_depth_offset);
}

// The rectangle of width x height fitted into target, centred on it.
kvn_rect fit_centred(int width, int height, const kvn_rect& target) {
    kvn_rect fitted(0.0f, 0.0f, static_cast<float>(width), static_cast<float>(height));
    fitted.fit_aspect(target);
    // Moves centre onto centre, wherever the fit left the rectangle. If it spans x 0 to 200 and
    // the target 100 to 500, dx = 300 - 100 = 200 and the result spans 200 to 400.
    const float dx = (target.x1 + target.x2) * 0.5f - (fitted.x1 + fitted.x2) * 0.5f;
    const float dy = (target.y1 + target.y2) * 0.5f - (fitted.y1 + fitted.y2) * 0.5f;
    return kvn_rect(fitted.x1 + dx, fitted.y1 + dy, fitted.x2 + dx, fitted.y2 + dy);
}

}  // namespace

void draw_textured_quad(const kvn_rect& rectangle, const kvn_rect& texture_rect, GLuint texture, bool outline,
                        const kvn_color& fill, const kvn_color& outline_color) {
    draw_filled(rectangle, texture_rect, texture, fill);
    if (outline) draw_outline_above(rectangle, outline_color);
}

void draw_textured_rect_default(const kvn_rect& rectangle, const kvn_rect& texture_rect, GLuint texture) {
    // The grey is only a placeholder argument, as no outline is drawn.
    draw_textured_quad(rectangle, texture_rect, texture, false, kvn_colors::white, kvn_colors::grey);
}

void draw_textured_rect(const kvn_rect& rectangle, double u, double v, GLuint texture) {
    draw_textured_quad(rectangle, texture_rect_to(u, v), texture, false, kvn_colors::white, kvn_colors::grey);
}

void draw_textured_quad_colored(const kvn_rect& rectangle, double u, double v, GLuint texture, bool outline,
                                const kvn_color& fill, const kvn_color& outline_color) {
    draw_textured_quad(rectangle, texture_rect_to(u, v), texture, outline, fill, outline_color);
}

void draw_texture_with_overlay(GLuint texture, int width, int height, const kvn_rect& target, bool outline,
                               std::function<void()> set_up) {
    const kvn_rect fitted = fit_centred(width, height, target);
    {
        const gl_matrix_scope depth_only(gl_matrix_scope::keep_depth_only);
        // Takes origin and size, not two corners. The quad below can then be the unit square for
        // both position and texture coordinates.
        apply_rect_transform(fitted.x1, fitted.y1, fitted.x2 - fitted.x1, fitted.y2 - fitted.y1, unit_square());
        // Calling an empty std::function would throw, hence the test.
        if (set_up) set_up();
        draw_textured_quad(unit_square(), unit_square(), texture, outline, kvn_colors::white, kvn_colors::grey);
    }
    // Destroys the callable and what it captured only after the draw is done and the matrix scope
    // has closed.
    set_up = nullptr;
}

void draw_multitextured_quad(int count, const kvn_rect& rectangle, const kvn_rect& texture_rect) {
    // Asked once, on the first call, which therefore needs a current context.
    static const int max_coords = get_max_texture_coords();
    // With 8 units, a count of 3 gives min(7, 2) = 2, so units 2, 1 and 0 are used. A count of 0
    // turns -1 into the largest unsigned value, so the minimum is 7 and all units are used.
    const unsigned last_unit = std::min(static_cast<unsigned>(max_coords - 1), static_cast<unsigned>(count - 1));
    const quad_corners vertices(rectangle);
    const quad_corners coordinates(texture_rect);
    kvn_gl.VertexPointer(2, GL_FLOAT, 0, vertices.values);
    // The test comes before the decrement, so the body sees last_unit down to 0 and the unsigned
    // counter still ends the loop. Finishing on unit 0 matters to draw_filled, which sets its
    // coordinates on whichever client unit is active.
    for (unsigned unit = last_unit + 1; unit-- > 0;) {
        kvn_gl.ClientActiveTexture(GL_TEXTURE0 + unit);
        kvn_gl.EnableClientState(GL_TEXTURE_COORD_ARRAY);
        kvn_gl.TexCoordPointer(2, GL_FLOAT, 0, coordinates.values);
    }
    kvn_gl.DrawArrays(GL_TRIANGLE_FAN, 0, 4);
    // The enable flag belongs to each unit, so each has to be selected again to switch its array
    // off.
    for (unsigned unit = last_unit + 1; unit-- > 0;) {
        kvn_gl.ClientActiveTexture(GL_TEXTURE0 + unit);
        kvn_gl.DisableClientState(GL_TEXTURE_COORD_ARRAY);
    }
}
