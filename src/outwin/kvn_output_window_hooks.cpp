#include "outwin/kvn_output_window_hooks.h"

#include <GL/glew.h>

#include <vector>

#include "app/kvn_shell_hooks.h"
#include "outwin/kvn_outputwindow.h"

void kvn_render_output_windows() {
    // The windows' own contexts sample the master output that the main
    // canvas's context drew: GL shares the picture once that context has
    // flushed it.
    glFlush();
    // By index: a window that goes away meanwhile leaves the list itself.
    auto& windows = kvn_get_output_windows();
    for (std::size_t i = 0; i < windows.size(); ++i) windows[i]->render_output();
}

void kvn_swap_output_windows() {
    auto& windows = kvn_get_output_windows();
    for (std::size_t i = 0; i < windows.size(); ++i) windows[i]->swap_output();
}

void kvn_apply_vsync_to_output_windows() {
    auto& windows = kvn_get_output_windows();
    for (std::size_t i = 0; i < windows.size(); ++i) windows[i]->apply_vsync();
}

void kvn_focus_first_output_window() {
    const auto& windows = kvn_get_output_windows();
    if (!windows.empty()) windows.front()->SetFocus();
}

void kvn_destroy_output_windows() {
    // Each window leaves the list when the toolkit deletes it.
    const std::vector<kvn_outputwindow*> windows = kvn_get_output_windows();
    for (kvn_outputwindow* window : windows) window->Destroy();
}

void kvn_install_output_window_hooks() {
    kvn_shell_hooks& hooks = shell_hooks();
    hooks.render_outputs = kvn_render_output_windows;
    hooks.swap_outputs = kvn_swap_output_windows;
    hooks.apply_vsync_to_outputs = [](kvnGLCanvas&) { kvn_apply_vsync_to_output_windows(); };
    hooks.focus_first_output_window = kvn_focus_first_output_window;
    hooks.destroy_output_windows = kvn_destroy_output_windows;
}
