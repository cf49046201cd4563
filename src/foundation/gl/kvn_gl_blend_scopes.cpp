/*
 * Sets blend equations and factors directly in GL for the scope classes. The factors to return to
 * live in the GL shadow and are shared by all scopes, so this is no stack: after an inner factor
 * scope ends, the first saved factors are in force, not those of the scope around it.
 */
#include "foundation/gl/kvn_gl_blend_scopes.h"

#include "foundation/gl/kvn_gl_dispatch.h"
#include "foundation/gl/kvn_gl_shadow.h"

namespace {

GLenum get_enum(GLenum name) {
    GLint value = 0;
    kvn_gl.GetIntegerv(name, &value);
    return static_cast<GLenum>(value);
}

}  // namespace

void set_blend_equation(GLenum rgb, GLenum alpha) { kvn_gl.BlendEquationSeparate(rgb, alpha); }

void restore_blend_equation() { kvn_gl.BlendEquationSeparate(GL_FUNC_ADD, GL_FUNC_ADD); }

void set_blend_func_separate(GLenum source_rgb, GLenum destination_rgb, GLenum source_alpha, GLenum destination_alpha) {
    kvn_gl_blend_factors& saved = gl_shadow().saved_blend_factors;
    // The read must come before the BlendFuncSeparate call below, which overwrites the values to
    // be saved.
    if (saved.source_rgb == 0) {
        saved.source_rgb = get_enum(GL_BLEND_SRC_RGB);
        saved.source_alpha = get_enum(GL_BLEND_SRC_ALPHA);
        saved.destination_rgb = get_enum(GL_BLEND_DST_RGB);
        saved.destination_alpha = get_enum(GL_BLEND_DST_ALPHA);
    }
    kvn_gl.BlendFuncSeparate(source_rgb, destination_rgb, source_alpha, destination_alpha);
}

void restore_blend_func_separate() {
    const kvn_gl_blend_factors& saved = gl_shadow().saved_blend_factors;
    kvn_gl.BlendFuncSeparate(saved.source_rgb, saved.destination_rgb, saved.source_alpha, saved.destination_alpha);
}
