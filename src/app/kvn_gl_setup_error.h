// Start-up's first OpenGL step on the main canvas, and the error that ends
// start-up when it cannot be taken.
//
// A window manager maps a newly shown frame some time after Show: the
// toolkit first asks it for the frame's decoration sizes and realises the
// frame's children, the canvas with its X window among them, only once it
// has the answer. Until then no context can be made current on the canvas,
// and GLEW, finding no current context, loads no entry point at all. So the
// step waits until the canvas has its X window, makes the context current
// and checks that GLEW loaded; any of these failing throws
// kvn_gl_setup_error with a coded text ("S046: Cannot set up OpenGL: ...")
// for the caller to report, before anything calls into GL.
//
// GUI thread only.
#pragma once
#include <chrono>
#include <stdexcept>
#include <string>

class wxGLCanvas;
class wxGLContext;
class wxWindow;

class kvn_gl_setup_error : public std::runtime_error {
public:
    // reason: what failed; the text becomes "S046: Cannot set up OpenGL: " + reason.
    explicit kvn_gl_setup_error(const std::string& reason);
};

// How long start-up waits for the window manager to show the main frame.
inline constexpr std::chrono::seconds kvn_gl_setup_show_limit{20};

// Handles the toolkit's native events (only those: no idle handlers, no
// queued wx events) until window is shown on screen (for a GL canvas: with
// its X window made), at most limit; true when it is. Works before the main
// loop runs.
bool kvn_wait_until_shown_on_screen(wxWindow& window, std::chrono::milliseconds limit);

// Lets GLEW load the entry points of the current context; throws
// kvn_gl_setup_error with GLEW's text when it cannot ("Missing GL version"
// when no context is current).
void kvn_load_gl_entry_points();

// The whole step: waits (kvn_wait_until_shown_on_screen, at most limit)
// until canvas is shown, makes context current on it and loads the entry
// points. Throws kvn_gl_setup_error when the canvas was not shown in time,
// the context could not be made current or GLEW failed.
void kvn_make_gl_ready(wxGLCanvas& canvas, wxGLContext& context, std::chrono::milliseconds limit);
