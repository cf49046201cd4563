// What the output windows need from the program above them: the pixel
// format and shared GL context of its canvases, making its main canvas
// current again, its key handlers, its icon and output cursor, its render
// size, the master output's texture the windows show, its settings store
// and its modal dialogs. The composition hands the program's implementation to
// kvn_output_windows; tests hand fakes.
//
// GUI thread only.
#pragma once
#include <wx/cursor.h>
#include <wx/gdicmn.h>
#include <wx/glcanvas.h>
#include <wx/icon.h>

class wxKeyEvent;
class kvn_config;
class kvn_modal_dialogs;

class kvn_output_window_services {
public:
    virtual ~kvn_output_window_services() = default;

    // The pixel format every canvas of the program uses.
    virtual wxGLAttributes pixel_format() = 0;
    // The program's shared context, made against canvas when no canvas has
    // made it yet. Throws std::runtime_error "S021: ..." when the driver
    // gives no such context.
    virtual wxGLContext& shared_gl_context(wxGLCanvas& canvas) = 0;
    // Makes the main canvas current with the shared context; nothing while
    // there is no main canvas.
    virtual void make_main_canvas_current() = 0;
    // Leaves the calling thread with no current context.
    virtual void release_current_gl_context() = 0;

    // A key pressed or released over an output window, for the main
    // canvas's handlers; without a main canvas the event goes on unhandled.
    virtual void key_down(wxKeyEvent& event) = 0;
    virtual void key_up(wxKeyEvent& event) = 0;

    // The program's icon (not ok: the toolkit's default).
    virtual wxIcon icon() = 0;
    // The cursor shown over the output windows.
    virtual wxCursor output_cursor() = 0;
    // The program's render size.
    virtual wxSize render_size() = 0;
    // Binds, as the 2D texture of the current texture unit, the master
    // output's final output texture (true) or its mapped output (false);
    // without a master output it unbinds the unit's 2D texture.
    virtual void bind_output_texture(bool final_output) = 0;
    // The program's settings store; it outlives the windows.
    virtual kvn_config& config() = 0;
    // The dialogs the window set-up asks the operator with.
    virtual kvn_modal_dialogs& modal_dialogs() = 0;
};
