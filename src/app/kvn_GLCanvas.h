// kvn_GLCanvas: the OpenGL canvas of an output window, its frame's only
// child, drawn with the program's one shared context. Drawing happens only
// in the frame loop (kvn_outputwindow::render_output); the canvas handles
// events: paint only validates, the mouse only switches the output cursor,
// keys go to the main canvas, and a size change makes the frame's client
// area follow the canvas, clears a newly shown window before the first
// frame and lets the keystone editor's output proxies follow.
//
// GUI thread only.
#pragma once
#include <GL/glew.h>

#include <wx/glcanvas.h>

class kvn_GLCanvas : public wxGLCanvas {
public:
    kvn_GLCanvas(wxWindow* parent, const wxGLAttributes& attributes);

    // Makes this canvas current with the shared context.
    void make_current();

private:
    void OnPaint(wxPaintEvent& event);
    void OnEraseBackground(wxEraseEvent& event);
    void OnMouse(wxMouseEvent& event);
    void OnKeyDown(wxKeyEvent& event);
    void OnKeyUp(wxKeyEvent& event);
    void OnSize(wxSizeEvent& event);

    wxDECLARE_EVENT_TABLE();
};
