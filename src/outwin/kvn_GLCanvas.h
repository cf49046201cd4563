// kvn_GLCanvas: the OpenGL canvas of an output window, its frame's only
// child, drawn with a context of its own that shares the program's GL
// objects. Drawing happens only in the frame loop
// (kvn_outputwindow::render_output); the canvas handles events: paint only
// validates, the mouse only switches the output cursor, keys go to the main
// canvas, and a size change makes the frame's client area follow the
// canvas, clears a newly shown window before the first frame and lets the
// keystone editor's output proxies follow.
//
// GUI thread only.
#pragma once
#include <GL/glew.h>

#include <memory>

#include <wx/glcanvas.h>

#include "foundation/gl/kvn_gl_shadow.h"
#include "foundation/text/kvn_gltext_draw.h"

class kvn_output_window_services;
class kvn_outputwindow;

class kvn_GLCanvas : public wxGLCanvas {
public:
    // window: the output window, the canvas's parent; services: the
    // program's shared context, main canvas, keys and cursor; both outlive
    // the canvas.
    kvn_GLCanvas(kvn_outputwindow& window, kvn_output_window_services& services, const wxGLAttributes& attributes);

    // Makes this canvas current with its context: a context of its own
    // that shares every object with the program's shared context (made
    // against this canvas when no canvas has made it yet). The software
    // renderer loses a drawable's back buffer whenever one context moves to
    // another drawable and back, so each drawable keeps its context; and
    // the canvas's shadow describes that context alone. False (nothing
    // made current) while the canvas has no X window yet: a window manager
    // shows a new frame some time after Show.
    bool make_current();

    // The GL state layer's shadow of the canvas's own context; whoever draws
    // here swaps it in for the drawing (canvas_shadow_scope).
    kvn_gl_shadow& shadow() { return shadow_; }

    kvn_output_window_services& services() const { return services_; }

private:
    void make_own_context();

    void OnPaint(wxPaintEvent& event);
    void OnEraseBackground(wxEraseEvent& event);
    void OnMouse(wxMouseEvent& event);
    void OnKeyDown(wxKeyEvent& event);
    void OnKeyUp(wxKeyEvent& event);
    void OnSize(wxSizeEvent& event);

    kvn_output_window_services& services_;
    kvn_outputwindow& window_;
    std::unique_ptr<wxGLContext> context_;
    kvn_gl_shadow shadow_;

    wxDECLARE_EVENT_TABLE();
};

// Puts the canvas's shadow in place of the GL state layer's for its life,
// and keeps overlay texts off the shared context's vertex arrays.
class canvas_shadow_scope {
public:
    explicit canvas_shadow_scope(kvn_GLCanvas& canvas);
    ~canvas_shadow_scope();
    canvas_shadow_scope(const canvas_shadow_scope&) = delete;
    canvas_shadow_scope& operator=(const canvas_shadow_scope&) = delete;

private:
    kvn_GLCanvas& canvas_;
    gltext_own_context_scope own_context_texts_;
};
