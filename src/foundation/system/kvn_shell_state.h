// Process-wide state of the application shell that the foundation services
// read: the engine time, the splash screen, the shutting-down flag, the main
// canvas's size and frame counter, the file drag over the main frame, and
// the main windows with the shared GL context. The shell writes them; any thread may read the plain values.
#pragma once
#include <cstdint>

class wxGLContext;
class wxWindow;

namespace kvn_shell {

// Window identifier of the splash screen while it is shown.
inline constexpr int splash_window_id = 6012;

// True while the splash screen is up. The splash window reports itself with
// set_splash_shown; on the GUI thread a window with the splash identifier
// counts as well.
bool is_splash_shown();
void set_splash_shown(bool shown);

// The engine time in milliseconds, advanced once per drawn frame.
double engine_time();
std::int64_t engine_time_ms();
void set_engine_time(double milliseconds);

// Set when the main frame closes.
bool is_shutting_down();
void set_shutting_down(bool value);

// The main canvas's size in pixels (client size times the content scale),
// 0 until the first resize. The canvas's size handler writes it.
int canvas_width();
int canvas_height();
void set_canvas_size(int width, int height);

// The number of the frame being drawn: starts at 100 and goes up by one for
// every frame the main canvas draws.
inline constexpr int first_frame_number = 100;
int frame_counter();
void advance_frame_counter();
// Back to first_frame_number, as at start. For tests.
void reset_frame_counter();

// Timer frames whose new engine time lies before this time (milliseconds)
// are skipped; a quick redraw sets it one frame interval ahead. 0 at start.
double next_frame_time();
void set_next_frame_time(double milliseconds);

// True while the main canvas must neither advance its frame nor paint. Set
// and cleared only by the render-blocking guard (kvn_render_blocking.h).
bool rendering_suspended();
void set_rendering_suspended(bool value);

// True while files from outside the program are dragged over the main frame
// or the main canvas. The shell's drop target writes it; the ImGui backend
// reads it.
bool is_file_drag_over();
void set_file_drag_over(bool value);

// The main frame and its main canvas, registered by the shell when it has
// created them (null before and after). GUI thread only.
wxWindow* main_frame();
wxWindow* main_canvas();
void set_main_windows(wxWindow* frame, wxWindow* canvas);

// The program's one shared GL context, registered by the shell when it has
// created it against the main canvas (null before). GUI thread only.
wxGLContext* shared_gl_context();
void set_shared_gl_context(wxGLContext* context);

// The GUI thread, recorded by the application at start-up (none before).
void record_gui_thread();
// Forgets the recorded thread, as before start-up. For tests.
void forget_gui_thread();
bool is_gui_thread_recorded();
// True on the recorded GUI thread, and on any thread while none is recorded.
bool is_gui_thread_or_unrecorded();

}  // namespace kvn_shell
