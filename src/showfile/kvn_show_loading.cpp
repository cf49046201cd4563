#include "showfile/kvn_show_loading.h"

#include <fstream>

#include "foundation/config/kvn_config.h"
#include "foundation/desktop/kvn_render_blocking.h"
#include "foundation/files/kvn_native_path.h"
#include "foundation/report/kvn_report.h"
#include "showfile/kvn_show_load_targets.h"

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

void show_loading_load(kvn_show_load_targets& targets, const wxString& name) {
    if (name.EndsWith("kvs")) {
        // The set empties itself, loads, and names the show after the file;
        // a file that does not load leaves the set as it was.
        targets.load_set_file(name);
    } else {
        targets.load_show_file(name);
    }
}

}  // namespace

void kvn_load_showfile(kvn_show_load_targets& targets, const wxString& requested, kvn_show_load_origin origin) {
    const render_block_scope blocked;
    const wxString name = requested.empty() ? show_loading_default_show() : requested;
    if (name.empty()) return;
    if (!name.EndsWith("kvs") && !name.EndsWith("kvn")) return;
    // Only this load's errors are its issues.
    targets.clear_last_error_text();
    if (show_loading_readable(name))
        show_loading_load(targets, name);
    else
        KVN_ERROR("LS012: Cannot load the show " + name +
                  ": there is no readable file of that name; nothing was changed");
    targets.report_loading_issues(origin != kvn_show_load_origin::remote);
}
