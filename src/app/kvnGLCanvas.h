// kvnGLCanvas: the OpenGL canvas that fills the main frame; the whole
// operator interface is drawn into it. InitGL creates the engine objects of
// the shell services' table in their fixed order, starts the frame clock and sets the GL defaults;
// ShutdownGL takes them down again and writes the configuration. PrePaint
// draws one frame when the clock's frame event arrives.
//
// GUI thread only, except set_engine_time and shift_engine_time (the MIDI
// receive thread) and post_update_event (any thread).
#pragma once
#include <GL/glew.h>

#include <chrono>
#include <memory>
#include <optional>

#include <wx/glcanvas.h>

#include "app/kvn_frame_clock.h"
#include "app/kvn_frame_timing.h"

class kvnApp;
class kvn_config;
class kvn_end_of_wheel_scroll;
class kvn_engine_objects;
class kvn_shell_outputs;
class kvn_shell_services;
class kvn_timer;
class kvn_undo_history;
class wxGLAttributes;

class kvnGLCanvas : public wxGLCanvas {
public:
    // config: the program's settings store; undo_history: the program's
    // undo history, which records nothing while the engine objects are made
    // and taken down. Both outlive the canvas.
    kvnGLCanvas(kvn_config& config, kvn_undo_history& undo_history, wxWindow* parent, const wxGLAttributes& attributes);
    ~kvnGLCanvas() override;

    // The pixel format of the main canvas and of the output windows: RGBA,
    // 16-bit depth, double buffered, 4 samples where the renderer is
    // accelerated and the display offers them (else none).
    static wxGLAttributes pixel_format();

    // The subsystems' steps of every frame (the application hands them
    // over as it makes the canvas). Without them a frame draws only the
    // shell's own parts.
    void attach(kvn_shell_services& services) { services_ = &services; }
    // The output windows, drawn and swapped after the main canvas's swap
    // (null: none).
    void attach(kvn_shell_outputs* outputs) { outputs_ = outputs; }
    // The application that made the canvas: the Capture menu's clock and
    // the log window that Ctrl+Shift gathers. Without it the clock is real
    // time and the log window stays.
    void attach(kvnApp& app) { app_ = &app; }

    void InitGL();
    void ShutdownGL();
    // The missing-extension report of the current context ("" when none is
    // missing).
    wxString check_gl_extensions();

    // One frame (the clock's frame event) and the live-capture quick redraw.
    void PrePaint(wxCommandEvent& event);
    void OnUpdateLive(wxCommandEvent& event);

    // External time (MIDI time code): the engine time follows these for the
    // next 250 frames.
    void set_engine_time(int ms) { timing_.set_engine_time(ms); }
    void shift_engine_time(int ms) { timing_.shift_engine_time(ms); }

    // Queues a copy of the event to target through the toolkit's pending
    // event queue; safe from any thread.
    static void post_update_event(wxEvtHandler* target, const wxEvent& event);

    void swap_main_buffers();
    void setup_2d_view();

    // Keyboard handlers of the main canvas; output windows hand their keys
    // here too. Every key reaches ImGui's key state; while input is allowed
    // (kvn_input_allowed.h) the key receivers get it as a kvn_wxkeyevent,
    // letters in lower case. Ctrl+C, Ctrl+V and Ctrl+X run the main frame's
    // copy, paste and cut when released, unless ImGui wants the keyboard.
    void OnKeyDown(wxKeyEvent& event);
    void OnKeyUp(wxKeyEvent& event);
    void OnChar(wxKeyEvent& event);
    // Empties the widget registry's references of the mouse interaction
    // (the main frame hands its own capture loss here too).
    void OnMouseCaptureLost(wxMouseCaptureLostEvent& event);

    // Frames drawn through PrePaint since this canvas exists (tests).
    kvn_frame_timing& timing() { return timing_; }
    kvn_frame_clock& frame_clock() { return clock_; }
    kvn_timer* frame_timer() const { return timer_.get(); }

private:
    void OnPaint(wxPaintEvent& event);
    void OnSize(wxSizeEvent& event);
    void OnEraseBackground(wxEraseEvent& event);
    void OnIdle(wxIdleEvent& event);
    // Every mouse event: to ImGui or to the receivers and the widgets.
    void OnMouse(wxMouseEvent& event);
    // A wheel gesture ended: the widgets get kind 10 once.
    void OnDeferredMouse(wxCommandEvent& event);

    bool keeps_capture(const wxMouseEvent& event) const;
    // A press while another window (the output or log window, a window of
    // another program) has the keyboard focus: the main window comes to the
    // front and the canvas takes the focus, so that ImGui, which follows the
    // pointer only while the canvas has it, gets the click.
    void take_focus_on_press(const wxMouseEvent& event);
    void note_wheel_step(const wxMouseEvent& event);
    void route_to_widgets(const wxMouseEvent& event);

    void make_current();
    void create_engine_objects();
    void destroy_engine_objects(kvn_engine_objects& objects);
    void set_gl_defaults();
    void draw_frame();
    void run_frame_work();

    kvn_config& config_;
    kvn_undo_history& undo_history_;
    kvn_shell_services* services_ = nullptr;
    kvn_shell_outputs* outputs_ = nullptr;
    kvnApp* app_ = nullptr;
    kvn_frame_timing timing_;
    // Outlives the timer, which ticks it.
    kvn_frame_clock clock_;
    std::unique_ptr<kvn_timer> timer_;
    // Made with the first wheel step; destroyed first, so that its waiting
    // thread never reaches a canvas that is being destroyed.
    std::unique_ptr<kvn_end_of_wheel_scroll> wheel_end_;
    // Set by a double click, cleared by the next button press: the release
    // and the moves in between reach no widget.
    bool double_click_latch_ = false;
    // Ctrl+Shift held alone for a moment brings the log window even when it
    // is closed; held for a shortcut (Ctrl+Shift+S) it only moves an open
    // one. Since when both are held, and whether another key went down
    // meanwhile.
    std::optional<std::chrono::steady_clock::time_point> ctrl_shift_since_;
    bool ctrl_shift_chord_ = false;

    wxDECLARE_EVENT_TABLE();
};
