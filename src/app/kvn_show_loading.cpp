#include "app/kvn_show_loading.h"

#include "app/kvnApp.h"
#include "app/kvn_editor.h"
#include "app/kvn_shell_hooks.h"
#include "app/kvn_show_parts.h"
#include "foundation/config/kvn_config.h"
#include "foundation/desktop/kvn_render_blocking.h"
#include "foundation/files/kvn_filesaveable.h"

namespace {

wxString show_loading_default_show() {
    kvn_config_ref config;
    return wxString::FromUTF8(config->get(kvn_settings::windows_misc_defaultshowfile));
}

void show_loading_load_set(const wxString& name) {
    kvn_filesaveable* set = kvn_show_parts::instance().get(kvn_show_part::set);
    if (!set) return;
    call_hook(shell_hooks().clear_set);
    if (!set->load_from(name)) return;
    if (kvnApp* app = kvn_get_app()) app->set_show_name(name);
}

}  // namespace

void kvn_load_showfile(const wxString& requested) {
    const render_block_scope blocked;
    const wxString name = requested.empty() ? show_loading_default_show() : requested;
    if (name.empty()) return;
    if (name.EndsWith("kvs")) {
        show_loading_load_set(name);
    } else if (name.EndsWith("kvn")) {
        if (kvn_editor_instance) kvn_editor_instance->load_from(name);
    }
}

void kvn_install_show_loading() {
    kvn_shell_hooks& hooks = shell_hooks();
    hooks.load_showfile = [](kvnFrame&, const wxString& show) { kvn_load_showfile(show); };
    hooks.load_show_file = [](const wxString& show) { kvn_load_showfile(show); };
}
