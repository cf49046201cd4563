// kvnFrame: the program's main window. It holds the main canvas, receives
// every command of the main menu (kvn_main_menu.h; the command table is in
// kvnFrame_commands.cpp), keeps its geometry (remembered or specified, with
// an optional lock against moving) and carries out the orderly shut-down of
// the whole program.
//
// Commands that change something first pass the access guard: with a
// settings password stored, each asks for it (kvn_access_guard.h).
//
// GUI thread only.
#pragma once
#include <cstdint>

#include <wx/frame.h>
#include <wx/timer.h>

#include "app/kvn_show_commands.h"

class kvnApp;
class kvnGLCanvas;
class kvn_config;
class kvn_filesaveable;
class kvn_modal_dialogs;
class kvn_shell_outputs;
class kvn_shell_services;
class kvn_set;
class kvn_layout_memory;

class kvnFrame : public wxFrame {
public:
    // config: the program's settings store and dialogs: the program's modal
    // dialogs, both outlive the frame.
    kvnFrame(kvn_config& config, kvn_modal_dialogs& dialogs, wxWindow* parent, const wxString& title,
             const wxPoint& position, const wxSize& size, long style = wxDEFAULT_FRAME_STYLE);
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
    // The application, whose log window the frame shows (null: none).
    void attach(kvnApp* app) { app_ = app; }

    // The dialogs the frame asks the user with, as handed over.
    kvn_modal_dialogs& dialogs() { return dialogs_; }
    // The access guard: true when no settings password is stored or the
    // user typed it.
    bool access_granted();
    // Runs the menu command of that id as if it had been chosen (a guarded
    // command asks for the password itself).
    void run_command(int id);

    // Once per drawn frame, the last step of the frame's work.
    void per_frame_update();

    // The close sequence (the window's close box and Exit with ask true,
    // the frame's close command with ask false): the access guard; unless
    // (/windows/misc/, kiosk_mode) is set or ask is false, the question
    // "Do you want to shut down ?", anything but Yes leaving everything as
    // it was; then close_without_asking.
    void OnClose(bool ask);
    // The close sequence without guard and question (also a termination
    // signal): the layout settings and the remembered geometry are stored
    // and, once the main canvas exists, the engine is taken down and the
    // frame destroyed.
    void close_without_asking();

    // The show commands' entries (kvn_show_commands.h).
    void load_showfile(const wxString& name) { show_commands_.load_showfile(name); }
    void add_recent_show(const wxString& path) { show_commands_.add_recent_show(path); }
    void set_pending_show(const wxString& path, std::int32_t delay_ms) {
        show_commands_.set_pending_show(path, delay_ms);
    }
    void compare_show_configuration() { show_commands_.compare_show_configuration(); }
    void ask_restart() { show_commands_.ask_restart(); }

    // Position and client size while shown and not minimised; otherwise the
    // specified geometry of the settings.
    wxRect get_window_rect() const;
    void restore_geometry();
    bool is_menu_open() const { return menu_open_; }
    // The 5 ms timer that keeps frame events coming while a menu is open.
    bool is_menu_timer_running() const { return menu_timer_.IsRunning(); }
    void SetFocus() override;

    // Clipboard commands on the widget under the mouse
    // (kvn_clipboard_commands.h); the event is not used.
    void cut(wxCommandEvent& event);
    void copy(wxCommandEvent& event);
    void paste(wxCommandEvent& event);

    // Commands handled with the canvas.
    void OnClearAllCaches(wxCommandEvent& event);

private:
    // One row of the command table (kvnFrame_commands.cpp).
    using command_action = void (kvnFrame::*)(int id);
    struct command_row {
        int id;
        bool guarded;
        command_action action;
    };
    static const command_row* find_command(int id);
    void on_menu_command(wxCommandEvent& event);

    // The commands (kvnFrame_commands.cpp); id: the command's id.
    void undo(int id);
    void redo(int id);
    void new_show(int id);
    void load_show(int id);
    void save_show(int id);
    void save_show_as(int id);
    void load_recent_show(int id);
    void load_old_show_list(int id);
    void show_old_show_list_message(int id);
    void exit_program(int id);
    void go_kiosk_mode(int id);
    void define_time_warp(int id);
    void run_time_warp(int id);
    void stop_time_warp(int id);
    void load_set(int id);
    void save_set(int id);
    void save_set_as(int id);
    void clear_set(int id);
    void import_set(int id);
    void open_part(int id);
    void save_part(int id);
    void save_part_as(int id);
    void export_csv(int id);
    void import_csv(int id);
    void show_log(int id);
    void open_config_folder(int id);
    // "Reload Shaders": the effect manager scans the effects folder again.
    void rescan_effects(int id);
    void io_settings(int id);
    void javascript_console(int id);
    void media_settings(int id);
    void windows_settings(int id);
    // "Stability - Performance": the settings dialog; after OK the output
    // windows take the vsync setting at once.
    void stability_settings(int id);
    void begin_capturing(int id);
    void end_capturing(int id);
    // "Make Screenshot": asks once per run for the folder, then the master
    // output saves its next frame there.
    void make_screenshot(int id);
    // "Filecache - Management": the cache mode, the frame cache files and
    // the per-file media settings.
    void filecache_settings(int id);
    void shader_settings(int id);
    void not_available(int id);
    // Preload: "Add preload places", "Clear preload" and "Import Multiple
    // Clips" (the bank's media dialog, from the first place on).
    void preload_command(int id);
    // "Insert Playlist": another playlist file into the grids.
    void insert_playlist(int id);
    // "Clear Playlist": every grid keeps its size, its cells and comments
    // become empty.
    void clear_playlist(int id);
    // "Reset Keystone": the keystone editor's elements become one plain
    // element, recorded as one undo step.
    void reset_keystone(int id);

    bool shut_down_confirmed();
    kvn_set* set() const;
    // The show part a Preload, Playlist or Keystone command acts on; null
    // while it does not exist.
    kvn_filesaveable* part_of(int id) const;

    void on_char_hook(wxKeyEvent& event);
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

    kvn_config& config_;
    kvn_modal_dialogs& dialogs_;
    kvnGLCanvas* canvas_ = nullptr;
    kvnApp* app_ = nullptr;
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
wxRect kvn_get_remembered_frame_rect(kvn_config& config);
