#include "showfile/kvn_show_loading.h"

#include <fstream>

#include "app/composition/kvn_set_wiring.h"
#include "app/kvnApp.h"
#include "app/kvn_shell_hooks.h"
#include "editor/kvn_editor.h"
#include "foundation/config/kvn_config.h"
#include "foundation/desktop/kvn_render_blocking.h"
#include "foundation/files/kvn_native_path.h"
#include "foundation/report/kvn_report.h"
#include "preload/kvn_set.h"

namespace {

wxString show_loading_default_show() {
    kvn_config_ref config;
    return wxString::FromUTF8(config->get(kvn_settings::windows_misc_defaultshowfile));
}

// A regular file that opens for reading: the loaders would otherwise ask
// for a file in a dialog that nobody at a remote desk can answer.
bool show_loading_readable(const wxString& name) {
    const std::filesystem::path path = kvn_native_path(name);
    std::error_code error;
    if (path.empty() || !std::filesystem::is_regular_file(path, error)) return false;
    return std::ifstream(path, std::ios::binary).is_open();
}

void show_loading_load(const wxString& name) {
    if (name.EndsWith("kvs")) {
        // The set empties itself, loads, and names the show after the file;
        // a file that does not load leaves the set as it was.
        if (kvn_set* set = engine_set()) set->load_from_path(name);
    } else if (kvn_editor_instance) {
        kvn_editor_instance->load_from(name);
    }
}

}  // namespace

void kvn_load_showfile(const wxString& requested, kvn_show_load_origin origin) {
    const render_block_scope blocked;
    const wxString name = requested.empty() ? show_loading_default_show() : requested;
    if (name.empty()) return;
    if (!name.EndsWith("kvs") && !name.EndsWith("kvn")) return;
    // Only this load's errors are its issues.
    if (kvnApp* app = kvn_get_app()) app->clear_last_error_text();
    if (show_loading_readable(name))
        show_loading_load(name);
    else
        KVN_ERROR("LS012: Cannot load the show " + name +
                  ": there is no readable file of that name; nothing was changed");
    kvn_report_loading_issues(origin == kvn_show_load_origin::remote ? kvn_loading_report::without_box
                                                                     : kvn_loading_report::with_box);
}
