/*
 * Brackets ImGui's drawing: the constructor saves GL state, imgui_setup_render_state overwrites
 * it, and the destructor puts it back. The attribute stack carries the enable flags, the blend
 * function and the matrix mode; the other values are queried into members and set again one by
 * one. Setup replaces both matrices without pushing them, so it must run while an imgui_gl_state
 * lives.
 */
#include "imgui/backend/kvn_imgui_gl_state.h"

#include <imgui.h>

#include "foundation/gl/kvn_gl_dispatch.h"
#include "foundation/gl/kvn_gl_matrix.h"
#include "foundation/gl/kvn_gl_shadow.h"
#include "foundation/gl/kvn_gl_state.h"

imgui_gl_state::imgui_gl_state() {
    kvn_gl.GetIntegerv(GL_TEXTURE_BINDING_2D, &texture_);
    kvn_gl.GetIntegerv(GL_POLYGON_MODE, polygon_modes_);
    kvn_gl.GetIntegerv(GL_VIEWPORT, viewport_);
    kvn_gl.GetIntegerv(GL_SCISSOR_BOX, scissor_);
    kvn_gl.GetIntegerv(GL_SHADE_MODEL, &shade_model_);
    glGetTexEnviv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, &texture_env_mode_);
    // Must come before the matrix calls below, so that the matrix mode saved is the caller's.
    kvn_gl.PushAttrib(GL_ENABLE_BIT | GL_COLOR_BUFFER_BIT | GL_TRANSFORM_BIT);
    matrix_mode_projection();
    push_matrix();
    matrix_mode_modelview();
    push_matrix();
}

imgui_gl_state::~imgui_gl_state() {
    // Client arrays are not covered by PushAttrib, so PopAttrib would leave them enabled.
    kvn_gl.DisableClientState(GL_COLOR_ARRAY);
    kvn_gl.DisableClientState(GL_TEXTURE_COORD_ARRAY);
    kvn_gl.BindTexture(GL_TEXTURE_2D, static_cast<GLuint>(texture_));
    // Each mode has its own matrix stack, so the mode is selected before each pop.
    matrix_mode_modelview();
    pop_matrix();
    matrix_mode_projection();
    pop_matrix();
    kvn_gl.PopAttrib();
    glPolygonMode(GL_FRONT, static_cast<GLenum>(polygon_modes_[0]));
    glPolygonMode(GL_BACK, static_cast<GLenum>(polygon_modes_[1]));
    set_viewport_int(viewport_[0], viewport_[1], viewport_[2], viewport_[3]);
    kvn_gl.Scissor(scissor_[0], scissor_[1], scissor_[2], scissor_[3]);
    glShadeModel(static_cast<GLenum>(shade_model_));
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, texture_env_mode_);
    // Popping the transform attributes gave GL back its earlier matrix mode
    // behind the layer's back: set GL and the shadow copy alike.
    kvn_gl.MatrixMode(GL_MODELVIEW);
    gl_shadow().matrix_mode = GL_MODELVIEW;
}

void imgui_setup_render_state(const ImDrawData& draw_data, int framebuffer_width, int framebuffer_height) {
    kvn_gl.Enable(GL_BLEND);
    // A source alpha of 0.25 gives a quarter of the new colour and three quarters of what is
    // there.
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    kvn_gl.Disable(GL_CULL_FACE);
    kvn_gl.Disable(GL_DEPTH_TEST);
    kvn_gl.Disable(GL_STENCIL_TEST);
    kvn_gl.Disable(GL_LIGHTING);
    kvn_gl.Disable(GL_COLOR_MATERIAL);
    kvn_gl.Enable(GL_SCISSOR_TEST);
    kvn_gl.EnableClientState(GL_VERTEX_ARRAY);
    kvn_gl.EnableClientState(GL_TEXTURE_COORD_ARRAY);
    kvn_gl.EnableClientState(GL_COLOR_ARRAY);
    kvn_gl.DisableClientState(GL_NORMAL_ARRAY);
    kvn_gl.Enable(GL_TEXTURE_2D);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    glShadeModel(GL_SMOOTH);
    // The texture is multiplied by the vertex colour, which is how white glyphs take the text's
    // colour.
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);

    set_viewport_int(0, 0, framebuffer_width, framebuffer_height);
    const ImVec2 position = draw_data.DisplayPos;
    const ImVec2 size = draw_data.DisplaySize;
    matrix_mode_projection();
    load_identity_matrix();
    // The larger y is passed as the bottom, which turns y downwards: a display of 800 x 600 at (0,
    // 0) gives left 0, right 800, bottom 600, top 0.
    set_ortho(position.x, position.x + size.x, position.y + size.y, position.y, -1.0f, 1.0f);
    matrix_mode_modelview();
    load_identity_matrix();
}
