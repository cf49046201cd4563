// Scoped blend settings.
//
// gl_blend_equation_scope(rgb, alpha): glBlendEquationSeparate(rgb, alpha);
// its end sets both equations back to GL_FUNC_ADD.
//
// gl_blend_func_scope(source_rgb, destination_rgb, source_alpha,
// destination_alpha): glBlendFuncSeparate with the four factors; its end
// sets the four factors that GL had at the first such scope of the program
// (they are read from GL once, while the saved source RGB factor is 0).
//
// GUI thread only, with the program's GL context current.
#pragma once
#include <GL/glew.h>

void set_blend_equation(GLenum rgb, GLenum alpha);
void restore_blend_equation();
void set_blend_func_separate(GLenum source_rgb, GLenum destination_rgb, GLenum source_alpha, GLenum destination_alpha);
void restore_blend_func_separate();

class gl_blend_equation_scope {
public:
    gl_blend_equation_scope(GLenum rgb, GLenum alpha) { set_blend_equation(rgb, alpha); }
    ~gl_blend_equation_scope() { restore_blend_equation(); }
    gl_blend_equation_scope(const gl_blend_equation_scope&) = delete;
    gl_blend_equation_scope& operator=(const gl_blend_equation_scope&) = delete;
};

class gl_blend_func_scope {
public:
    gl_blend_func_scope(GLenum source_rgb, GLenum destination_rgb, GLenum source_alpha, GLenum destination_alpha) {
        set_blend_func_separate(source_rgb, destination_rgb, source_alpha, destination_alpha);
    }
    ~gl_blend_func_scope() { restore_blend_func_separate(); }
    gl_blend_func_scope(const gl_blend_func_scope&) = delete;
    gl_blend_func_scope& operator=(const gl_blend_func_scope&) = delete;
};
