/*
 * Runs a caller's draw callback with a texture as its target and puts the surrounding GL state
 * back afterwards.
 */
#include "clips/tracks/kvn_track_draw_pass.h"

#include "foundation/gl/kvn_gl_identity_matrices_scope.h"
#include "foundation/gl/kvn_gl_matrix.h"
#include "foundation/gl/kvn_gl_state.h"
#include "foundation/gldraw/kvn_framebuffer_object.h"

void kvn_track_draw_pass(FramebufferObject& framebuffer, GLuint texture, kvn_texture_rect area, bool clear,
                         const std::function<void()>& draw) {
    // Read before the pass sets its own viewport; the matrices need no such copy, as their scope
    // object restores them when it ends.
    const kvn_gl_area saved_viewport = get_viewport();
    const gl_identity_matrices_scope matrices;
    framebuffer.bind();
    framebuffer.attach_texture(GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0, 0);
    glDrawBuffer(GL_COLOR_ATTACHMENT0);
    set_viewport_int(area.x, area.y, area.width, area.height);
    if (clear) {
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    }
    matrix_mode_projection();
    set_ortho(0.0f, 1.0f, 0.0f, 1.0f, -1.0f, 1.0f);
    // The callback starts in model-view mode, so its own matrix calls leave the 0..1 projection
    // alone.
    matrix_mode_modelview();
    draw();
    framebuffer.unbind();
    set_viewport_int(static_cast<int>(saved_viewport.x), static_cast<int>(saved_viewport.y),
                     static_cast<int>(saved_viewport.width), static_cast<int>(saved_viewport.height));
}
