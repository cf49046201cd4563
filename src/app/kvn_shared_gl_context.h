// The one OpenGL context of the process: a compatibility-profile 3.2
// context, created on first use (by the first output window's canvas when
// it opens before the main canvas draws) and shared by every canvas (main
// canvas, ImGui windows), which make it current before they draw. An output window's canvas keeps a context of its own
// that shares this one's objects: the software renderer loses a drawable's back buffer when one context moves to
// another drawable and back. It lives until the process ends.
//
// GUI thread only.
#pragma once

class wxGLCanvas;
class wxGLContext;

// Creates the context against the canvas on the first call (and registers
// it as the shell's shared context); later calls return it. Throws
// std::runtime_error "S021: ..." when the driver gives no such context.
wxGLContext& kvn_shared_gl_context(wxGLCanvas& canvas);
// Leaves the calling thread with no current OpenGL context.
void release_current_gl_context();
