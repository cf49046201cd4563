// kvn_shell_hooks: the shell's calls into the output windows (start-up,
// every frame, the main frame's close), filled by the output windows' part
// of the composition (kvn_outwin_composition).
// A call that nobody installed does nothing. Everything else the shell
// asks of the subsystems above it goes through kvn_shell_services.
//
// Installed once before start-up; called on the GUI thread only.
#pragma once
#include <functional>
#include <utility>

class kvnGLCanvas;

struct kvn_shell_hooks {
    // Start-up.
    std::function<void()> create_output_windows;
    std::function<void(kvnGLCanvas&)> apply_vsync_to_outputs;
    std::function<void()> focus_first_output_window;

    // One frame, after the main canvas's swap.
    std::function<void()> render_outputs;
    std::function<void()> swap_outputs;

    // The main frame's close.
    std::function<void()> destroy_output_windows;
};

kvn_shell_hooks& shell_hooks();

// Calls the hook when one is installed.
template <typename Hook, typename... Args>
void call_hook(const Hook& hook, Args&&... args) {
    if (hook) hook(std::forward<Args>(args)...);
}
