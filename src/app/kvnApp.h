// kvnApp: the application object of KVN. on_init brings the program up as
// one fixed sequence of announced steps (log window, single-instance lock,
// main frame, main canvas with the engine objects, output windows, first
// show); on_exit undoes the process-wide settings start-up made. Besides
// that it answers process-wide questions: title and show name, output and
// render sizes, the Capture menu's state and the shared OpenGL context.
//
// The toolkit's application (kvn_wx_app) owns it and forwards to it, so the
// start-up can also run inside a test process whose toolkit belongs to the
// test rig.
//
// GUI thread only.
#pragma once
#include <functional>
#include <memory>
#include <vector>

#include <wx/cursor.h>
#include <wx/icon.h>
#include <wx/string.h>
#include <wx/weakref.h>

#include "app/kvn_startup_announcer.h"

class kvnFrame;
class kvn_config;
class kvn_logwindow;
class kvn_shell_outputs;
class kvn_shell_services;
class kvn_signal_close_watcher;
class wxTimer;
class kvn_single_instance;
class kvn_output_windows;
class wxGLContext;
class wxMenu;
class wxWindow;
class kvn_modal_dialogs;
class kvn_undo_history;

class kvnSplashScreen;

class kvnApp {
public:
    // config: the program's settings store, which outlives the application
    // and what it makes (main frame, main canvas); dialogs: the program's
    // modal dialogs, which the main frame asks the user with (they outlive
    // it too); undo_history: the program's undo history, which the main
    // canvas suspends while it makes and takes down the engine objects (it
    // outlives the application too).
    kvnApp(kvn_config& config, kvn_modal_dialogs& dialogs, kvn_undo_history& undo_history);
    ~kvnApp();
    kvnApp(const kvnApp&) = delete;
    kvnApp& operator=(const kvnApp&) = delete;

    // The start-up sequence; false ends the program (on_exit is then not
    // called). arguments: the command line without the program's name.
    bool on_init(const std::vector<wxString>& arguments);
    int on_exit();

    // The program works in its own folder, where its resources lie (the
    // toolkit application does this before on_init).
    static void set_working_directory();

    // What the shell asks of the subsystems above it (before on_init; the
    // main canvas is handed it too). Without it those calls do nothing.
    void attach(kvn_shell_services& services) { services_ = &services; }

    // Replaces the announcer (before on_init).
    void set_announcer(std::unique_ptr<kvn_startup_announcer> announcer);
    // The names of the start-up steps in the order they are announced.
    std::vector<wxString> startup_step_names();

    wxString get_title() const;
    void set_show_name(const wxString& name);
    void mark_show_modified(bool saved);
    wxSize get_output_window_size() const;
    wxSize get_render_size() const;
    void set_capture_menu_state(bool recording) const;
    // The frame loop's question: true unless the Capture menu records in
    // fixed frame times.
    bool is_realtime_clock() const;
    bool is_record_before_keystone() const;
    wxGLContext* get_gl_context();

    // The start-up step "create log window": the log window becomes the
    // log target and its error records the last error text. box_shower
    // shows the error boxes in place of the toolkit's message box (tests).
    using error_box_shower = std::function<void(const wxString& text, const wxString& caption, long style)>;
    void create_log_window(error_box_shower box_shower = {});
    void show_log_window();
    // Moves the log window's frame to the screen point and raises it; a
    // closed one is first shown (without taking the keyboard) when open_closed
    // is set, else left closed.
    void move_log_window(const wxPoint& screen_point, bool open_closed);
    void show_error_box(const wxString& text);
    const wxString& last_error_text() const { return last_error_text_; }
    // A show load starts with none, so that it reports only its own errors.
    void clear_last_error_text() { last_error_text_.clear(); }

    kvnFrame* main_frame() const { return main_frame_; }
    const wxString& command_line_show() const { return command_line_show_; }
    const wxIcon& icon() const { return icon_; }
    const wxCursor& output_cursor() const { return output_cursor_; }
    // Builds the output cursor from (/windows/out/, hideorusetinyoutwincursor)
    // (the start-up step "set cursor"); false when it could not be made.
    bool setup_output_cursor();
    wxMenu* capture_menu() const { return capture_menu_; }
    void set_capture_menu(wxMenu* menu) { capture_menu_ = menu; }

    // The output windows the output and render sizes follow and whose
    // set-up's monitors start-up applies; null: none (the composition
    // attaches them before on_init and takes them back when they go).
    void attach_output_windows(kvn_output_windows* windows) { output_windows_ = windows; }
    // The output windows' start-up, frame and close steps (before on_init;
    // the main frame and the main canvas are handed them too). Null: none.
    void attach_outputs(kvn_shell_outputs* outputs) { outputs_ = outputs; }

    // Ends the program through the main frame's close, without the access
    // guard and the shut-down question (a termination signal). Modal
    // dialogs end first, and the close waits until their loops have
    // unwound. Before the main frame exists, the close runs as soon as
    // start-up has made it.
    void close_on_signal();

    // Every output window applies (/performance/, vsync) to its swap
    // interval, then the main canvas's context is current again (the
    // start-up step "set vsync" and the stability settings' OK).
    void apply_vsync_to_outputs();

private:
    struct step {
        std::vector<wxString> names;
        std::function<bool()> action;
    };
    std::vector<step> startup_steps(const std::vector<wxString>& arguments);

    bool set_single_instance();
    void set_process_priority(const std::vector<wxString>& arguments);
    void add_file_system_handlers();
    void create_main_frame();
    // The start-up step "set menu, accelerators, droptarget": the main
    // frame's menu bar (kvn_main_menu.h); the Capture menu is kept.
    void create_main_menu();
    void load_icon();
    void create_main_canvas();
    bool setup_gl();
    void setup_kiosk_mode();

    kvn_config& config_;
    kvn_modal_dialogs& dialogs_;
    kvn_shell_services* services_ = nullptr;
    wxMenu* capture_menu_ = nullptr;
    wxIcon icon_;
    wxCursor output_cursor_;
    wxString command_line_show_;
    wxString last_error_text_;
    kvnFrame* main_frame_ = nullptr;
    // The splash while the start-up runs; it closes by its own rules, so
    // the reference clears itself when it goes.
    wxWeakRef<kvnSplashScreen> splash_;
    wxString show_name_;
    kvn_logwindow* log_window_ = nullptr;
    kvn_output_windows* output_windows_ = nullptr;
    kvn_shell_outputs* outputs_ = nullptr;
    std::unique_ptr<kvn_single_instance> single_instance_;
    std::unique_ptr<kvn_startup_announcer> announcer_;
    bool close_requested_ = false;
    // Retries the close while a modal dialog's loop unwinds.
    std::unique_ptr<wxTimer> close_retry_;
    kvn_undo_history& undo_history_;
};
