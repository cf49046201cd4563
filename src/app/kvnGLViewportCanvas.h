// kvnGLViewportCanvas: the OpenGL canvas of a window that holds an ImGui
// window taken out of the main window. It has the attributes of every
// canvas of the program and draws with the program's one shared OpenGL
// context, which make_current makes current on it before the window is
// drawn into and before its buffers are swapped.
//
// The ImGui library the program is built with takes no window out of the
// main window, so nothing makes one yet.
//
// GUI thread only.
#pragma once
#include <wx/glcanvas.h>

class wxWindow;

class kvnGLViewportCanvas : public wxGLCanvas {
public:
    // A canvas filling its parent frame (the toolkit sizes it), named
    // "GLCanvas".
    explicit kvnGLViewportCanvas(wxWindow* parent);

    // The shared context becomes current on this canvas (made against it
    // when no canvas has made it yet).
    void make_current();
};
