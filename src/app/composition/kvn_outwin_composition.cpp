#include "app/composition/kvn_outwin_composition.h"

#include "app/kvnApp.h"
#include "app/kvn_shell_hooks.h"

kvn_outwin_composition::kvn_outwin_composition(kvnApp& app)
    : app_(app),
      services_(app),
      adl_(adl_library_, kvn_adl_monitor_settings),
      windows_(services_, desktop_, adl_, keystone_) {
    app_.attach_output_windows(&windows_);
    kvn_shell_hooks& hooks = shell_hooks();
    hooks.create_output_windows = [this] { windows_.create(); };
    hooks.render_outputs = [this] { windows_.render(); };
    hooks.swap_outputs = [this] { windows_.swap(); };
    hooks.apply_vsync_to_outputs = [this](kvnGLCanvas&) { windows_.apply_vsync(); };
    hooks.focus_first_output_window = [this] { windows_.focus_first(); };
    hooks.destroy_output_windows = [this] { windows_.destroy(); };
    keystone_.attach_display_targets(&windows_);
}

kvn_outwin_composition::~kvn_outwin_composition() {
    keystone_.attach_display_targets(nullptr);
    kvn_shell_hooks& hooks = shell_hooks();
    hooks.create_output_windows = {};
    hooks.render_outputs = {};
    hooks.swap_outputs = {};
    hooks.apply_vsync_to_outputs = {};
    hooks.focus_first_output_window = {};
    hooks.destroy_output_windows = {};
    app_.attach_output_windows(nullptr);
}
