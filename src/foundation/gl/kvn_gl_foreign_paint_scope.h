// gl_foreign_paint_scope: brackets code that changes GL state behind the
// GL state layer's back (the ImGui renderer). Construction
// (begin_gl_foreign_paint) makes the shared context current on the canvas
// and pushes every server and client attribute; destruction
// (end_gl_foreign_paint) pops them, which puts GL back into the state the
// layer's capability map describes, and then sets the rest right: no
// program, dark red as current colour, texture units reset, scissor off
// with the whole canvas stored, identity model-view, back buffer for
// reading and drawing.
//
// layer_count: the number of layers per track, up to which the texture
// units are reset. Construction throws std::logic_error when the shell has
// registered no shared GL context. GUI thread only.
#pragma once

class wxGLCanvas;
class wxGLContext;

class gl_foreign_paint_scope {
public:
    gl_foreign_paint_scope(wxGLCanvas& canvas, int layer_count);
    ~gl_foreign_paint_scope();
    gl_foreign_paint_scope(const gl_foreign_paint_scope&) = delete;
    gl_foreign_paint_scope& operator=(const gl_foreign_paint_scope&) = delete;

private:
    void begin_gl_foreign_paint();
    void end_gl_foreign_paint();

    wxGLCanvas& canvas_;
    wxGLContext& context_;  // the shared context, as registered at construction
    int layer_count_;
};
