#include "app/kvn_show_loading.h"

#include "app/kvn_editor.h"
#include "app/kvn_set_wiring.h"
#include "app/kvn_shell_hooks.h"
#include "foundation/config/kvn_config.h"
#include "foundation/desktop/kvn_render_blocking.h"
#include "preload/kvn_set.h"

namespace {

wxString show_loading_default_show() {
    kvn_config_ref config;
    return wxString::FromUTF8(config->get(kvn_settings::windows_misc_defaultshowfile));
}

}  // namespace

void kvn_load_showfile(const wxString& requested) {
    const render_block_scope blocked;
    const wxString name = requested.empty() ? show_loading_default_show() : requested;
    if (name.empty()) return;
    if (name.EndsWith("kvs")) {
        // The set empties itself, loads, and names the show after the file;
        // a file that does not load leaves the set as it was.
        if (kvn_set* set = engine_set()) set->load_from_path(name);
    } else if (name.EndsWith("kvn")) {
        if (kvn_editor_instance) kvn_editor_instance->load_from(name);
    }
}

void kvn_install_show_loading() {
    kvn_shell_hooks& hooks = shell_hooks();
    hooks.load_showfile = [](kvnFrame&, const wxString& show) { kvn_load_showfile(show); };
    hooks.load_show_file = [](const wxString& show) { kvn_load_showfile(show); };
}
