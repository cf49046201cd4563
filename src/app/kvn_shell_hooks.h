// kvn_shell_hooks: the calls the application shell makes into subsystems
// that plug in later (menu, splash, show commands, start-up IO,
// output windows, OSC, media cache, control-input receivers). A hook that
// no subsystem has installed does nothing; the shell never fakes what it
// would have done.
//
// Installed once before start-up (each subsystem sets its own members);
// called on the GUI thread only.
#pragma once
#include <functional>
#include <vector>

#include <wx/arrstr.h>
#include <wx/gdicmn.h>
#include <wx/string.h>

class kvnFrame;
class kvnGLCanvas;
class wxWindow;

struct kvn_shell_hooks {
    // Start-up steps of their own subsystems.
    std::function<void(kvnFrame&)> create_main_menu;
    std::function<wxWindow*()> show_splash;
    std::function<void(kvnFrame&, const wxString& show)> load_showfile;
    std::function<void(const wxString& io_command)> simulate_io_events;
    std::function<void()> post_system_start;
    std::function<void()> create_output_windows;
    std::function<void(kvnGLCanvas&)> apply_vsync_to_outputs;
    std::function<void()> focus_first_output_window;

    // One frame, after the layout pass.
    std::function<void()> draw_kiosk_overlay;
    std::function<void()> render_outputs;
    std::function<void()> swap_outputs;
    std::function<void()> destroy_output_windows;
    std::function<void()> osc_process;
    std::function<void()> media_cache_update;
    std::function<void()> process_all_receivers;

    // The main frame's close: the access guard of its commands and the
    // shut-down question (true: go on).
    std::function<bool()> access_granted;
    std::function<bool()> confirm_shutdown;

    // Main frame commands handled with the canvas.
    std::function<void()> rescan_effects;
    std::function<void(const wxString& show)> load_show_file;
    std::function<void(const wxArrayString& files, const wxPoint& gl_point)> add_media_files;

    // A show load prepares the show model once the show file proved sound,
    // in this order, before the parts load: the set is emptied, the master
    // output rebuilds its composition shader before its next composition,
    // every track is updated, the script engine's global object is made
    // anew.
    std::function<void()> clear_set;
    std::function<void()> flag_composition_shader;
    std::function<void()> update_tracks;
    std::function<void()> recreate_script_global;
};

kvn_shell_hooks& shell_hooks();

// Calls the hook when one is installed.
template <typename Hook, typename... Args>
void call_hook(const Hook& hook, Args&&... args) {
    if (hook) hook(std::forward<Args>(args)...);
}
