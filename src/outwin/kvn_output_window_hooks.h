// The frame loop's and the main frame's calls into the output windows:
// render every window (after flushing the main canvas's context, whose
// master output they sample), then swap every window (so all present the
// same frame together), apply the vsync setting to every window, give the first
// window the focus (kiosk mode) and destroy every window (the main frame's
// close). Installed once when the program starts.
//
// GUI thread only.
#pragma once

void kvn_install_output_window_hooks();

// What the hooks do, in list order.
void kvn_render_output_windows();
void kvn_swap_output_windows();
void kvn_apply_vsync_to_output_windows();
void kvn_focus_first_output_window();
void kvn_destroy_output_windows();
