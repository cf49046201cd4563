/*
 * Saves GL's attributes around foreign drawing code and afterwards brings GL and the state layer's
 * shadow back into agreement. What the attribute stacks do not cover, such as the program and the
 * matrix contents, is set to fixed values instead of being restored.
 */
#include "foundation/gl/kvn_gl_foreign_paint_scope.h"

#include <GL/glew.h>

#include <stdexcept>

#include <wx/glcanvas.h>

#include "foundation/gl/kvn_gl_dispatch.h"
#include "foundation/gl/kvn_gl_matrix.h"
#include "foundation/gl/kvn_gl_scissor.h"
#include "foundation/gl/kvn_gl_state.h"
#include "foundation/gl/kvn_gl_texture_units.h"
#include "foundation/math/kvn_color.h"
#include "foundation/system/kvn_shell_state.h"

namespace {

constexpr GLbitfield all_server_attributes = 0x000FFFFF;
constexpr GLbitfield all_client_attributes = 0xFFFFFFFF;

// Runs in the initialiser list, so a missing context throws before anything is pushed.
wxGLContext& registered_shared_context() {
    wxGLContext* context = kvn_shell::shared_gl_context();
    if (!context) throw std::logic_error("gl_foreign_paint_scope: no shared GL context registered");
    return *context;
}

}  // namespace

gl_foreign_paint_scope::gl_foreign_paint_scope(wxGLCanvas& canvas, int layer_count)
    : canvas_(canvas), context_(registered_shared_context()), layer_count_(layer_count) {
    begin_gl_foreign_paint();
}

gl_foreign_paint_scope::~gl_foreign_paint_scope() { end_gl_foreign_paint(); }

void gl_foreign_paint_scope::begin_gl_foreign_paint() {
    context_.SetCurrent(canvas_);
    kvn_gl.PushAttrib(all_server_attributes);
    kvn_gl.PushClientAttrib(all_client_attributes);
}

void gl_foreign_paint_scope::end_gl_foreign_paint() {
    // The foreign code may have made another context current; the pops must reach the one that was
    // pushed.
    context_.SetCurrent(canvas_);
    kvn_gl.PopClientAttrib();
    // The pops come before the settings below, which they would otherwise overwrite. This one also
    // restores GL's matrix mode, on which the layer relies when it skips a mode change.
    kvn_gl.PopAttrib();
    kvn_gl.UseProgram(0);
    set_color(kvn_colors::dark_red);
    reset_texture_units(layer_count_);
    disable_scissor_to_canvas();
    matrix_mode_modelview();
    load_identity_matrix();
    kvn_gl.DrawBuffer(GL_BACK);
    kvn_gl.ReadBuffer(GL_BACK);
}
