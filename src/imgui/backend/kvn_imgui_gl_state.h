// The fixed-function GL state that drawing ImGui's draw data needs, and the
// saving and restoring of what it changes. Matrices and the viewport go
// through the GL state layer (its shadow copies stay right, which the
// placeholders' hit-test rectangles rely on); capabilities are switched on
// GL directly inside the pushed enable attributes, so the layer's
// capability map keeps describing the state outside.
//
// Called by imgui_render_draw_data; GUI thread only, with the shared GL
// context current on the main canvas.
#pragma once
#include <GL/glew.h>

struct ImDrawData;

class imgui_gl_state {
public:
    // Saves the bound 2D texture, polygon modes, viewport, scissor box,
    // shade model and texture environment mode; pushes the enable, colour
    // buffer and transform attributes and the projection and model-view
    // matrices.
    imgui_gl_state();
    // Disables the colour and texture-coordinate arrays (the vertex array
    // stays enabled), pops the matrices and attributes, puts the saved
    // values back and leaves model-view as the matrix mode.
    ~imgui_gl_state();
    imgui_gl_state(const imgui_gl_state&) = delete;
    imgui_gl_state& operator=(const imgui_gl_state&) = delete;

private:
    GLint texture_ = 0;
    GLint polygon_modes_[2] = {GL_FILL, GL_FILL};
    GLint viewport_[4] = {0, 0, 0, 0};
    GLint scissor_[4] = {0, 0, 0, 0};
    GLint shade_model_ = GL_SMOOTH;
    GLint texture_env_mode_ = GL_MODULATE;
};

// Blending, scissor test, the three client arrays, 2D textures, no depth
// test, culling, stencil or lighting, the viewport over the framebuffer and
// an orthographic projection over the display rectangle (y down). Loads the
// matrices without pushing, so it may be repeated within one imgui_gl_state.
void imgui_setup_render_state(const ImDrawData& draw_data, int framebuffer_width, int framebuffer_height);
