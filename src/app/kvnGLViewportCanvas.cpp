/*
 * Opens the viewport canvas with the main canvas's pixel format, so that the one shared context
 * can draw on it.
 */
#include "app/kvnGLViewportCanvas.h"

#include "app/kvnGLCanvas.h"
#include "app/kvn_shared_gl_context.h"

kvnGLViewportCanvas::kvnGLViewportCanvas(wxWindow* parent)
    : wxGLCanvas(parent, kvnGLCanvas::pixel_format(), wxID_ANY, wxDefaultPosition, wxDefaultSize, 0, "GLCanvas") {}

void kvnGLViewportCanvas::make_current() { kvn_shared_gl_context(*this).SetCurrent(*this); }
