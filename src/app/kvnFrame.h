// kvnFrame: the program's main window. It holds the main canvas, keeps its
// geometry (remembered or specified, with an optional lock against moving)
// and carries out the orderly shut-down of the whole program.
//
// GUI thread only.
#pragma once
#include <wx/frame.h>
#include <wx/timer.h>

#include "app/kvn_show_commands.h"

class kvnGLCanvas;
class kvn_shell_outputs;
class kvn_shell_services;
class kvn_layout_memory;

class kvnFrame : public wxFrame {
public:
    kvnFrame(wxWindow* parent, const wxString& title, const wxPoint& position, const wxSize& size,
             long style = wxDEFAULT_FRAME_STYLE);
    ~kvnFrame() override;

    void set_canvas(kvnGLCanvas* canvas) { canvas_ = canvas; }
    // The show commands, the recent shows and the show loading by name.
    kvn_show_commands& show_commands() { return show_commands_; }
    kvnGLCanvas* canvas() const { return canvas_; }
    // The output windows, destroyed by the close sequence (null: none).
    void attach(kvn_shell_outputs* outputs) { outputs_ = outputs; }
    // The subsystems' part of the close sequence (null: none).
    void attach(kvn_shell_services* services) {
        services_ = services;
        show_commands_.attach(services);
    }
    // The canvas's layout memory, which the close sequence stores (none
    // attached: it stores no layout). It outlives the frame.
    void attach_layout_memory(kvn_layout_memory& memory) { layout_memory_ = &memory; }

    // Once per drawn frame, the last step of the frame's work.
    void per_frame_update();

    // The close sequence (the window's close, the frame's close command
    // and a termination signal): the layout settings and the remembered
    // geometry are stored and, once the main canvas exists, the engine is
    // taken down and the frame destroyed.
    void close_without_asking();

    // Position and client size while shown and not minimised; otherwise the
    // specified geometry of the settings.
    wxRect get_window_rect() const;
    void restore_geometry();
    bool is_menu_open() const { return menu_open_; }
    void SetFocus() override;

    // Clipboard commands on the widget under the mouse
    // (kvn_clipboard_commands.h); the event is not used.
    void cut(wxCommandEvent& event);
    void copy(wxCommandEvent& event);
    void paste(wxCommandEvent& event);

    // Commands handled with the canvas.
    void OnClearAllCaches(wxCommandEvent& event);

private:
    void on_close_window(wxCloseEvent& event);
    void on_frame_command(wxCommandEvent& event);
    void on_erase_background(wxEraseEvent& event);
    void on_move(wxMoveEvent& event);
    void on_menu_open(wxMenuEvent& event);
    void on_menu_close(wxMenuEvent& event);
    void on_menu_timer(wxTimerEvent& event);
    void on_mouse_capture_lost(wxMouseCaptureLostEvent& event);

    void store_settings();
    void take_down();

    kvnGLCanvas* canvas_ = nullptr;
    kvn_shell_outputs* outputs_ = nullptr;
    kvn_shell_services* services_ = nullptr;
    kvn_layout_memory* layout_memory_ = nullptr;
    kvn_show_commands show_commands_;
    wxTimer menu_timer_;
    bool menu_open_ = false;

    wxDECLARE_EVENT_TABLE();
};

// The geometry the frame starts with: remembered or specified, as the
// setting /windows/mainV7/ rememberorspecify chooses.
wxRect kvn_get_remembered_frame_rect();
