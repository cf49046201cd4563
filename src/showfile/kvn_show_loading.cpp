#include "showfile/kvn_show_loading.h"

#include <fstream>
#include <string>

#include "foundation/config/kvn_config.h"
#include "foundation/desktop/kvn_render_blocking.h"
#include "foundation/files/kvn_native_path.h"
#include "foundation/report/kvn_report.h"
#include "showfile/kvn_show_list_file.h"
#include "showfile/kvn_show_load_targets.h"

namespace {

wxString show_loading_default_show(kvn_config& config) {
    return wxString::FromUTF8(config.get(kvn_settings::windows_misc_defaultshowfile));
}

bool show_loading_regular_file(const wxString& name) {
    const std::filesystem::path path = kvn_native_path(name);
    std::error_code error;
    return !path.empty() && std::filesystem::is_regular_file(path, error);
}

// A regular file that opens for reading: the loaders would otherwise ask
// for a file in a dialog that nobody at a remote desk can answer.
bool show_loading_readable(const wxString& name) {
    return show_loading_regular_file(name) && std::ifstream(kvn_native_path(name), std::ios::binary).is_open();
}

void show_loading_refuse_unreadable(const wxString& name) {
    KVN_ERROR("LS012: Cannot load the show " + name + ": there is no readable file of that name; nothing was changed");
}

void show_loading_load_list(kvn_show_load_targets& targets, const wxString& name) {
    std::string why;
    const auto members = kvn_show_list_file::read(name, why);
    if (!members) {
        KVN_ERROR("LS012: Cannot load the show list " + name + ": " + wxString::FromUTF8(why) +
                  "; nothing was changed");
        return;
    }
    // A part whose file is missing is skipped; the others still load.
    for (const kvn_show_list_member& member : *members) {
        if (!show_loading_readable(member.path)) {
            show_loading_refuse_unreadable(member.path);
        } else if (member.part == kvn_show_part::set) {
            targets.load_set_file(member.path);
        } else {
            targets.load_show_part_file(member.part, member.path);
        }
    }
}

kvn_show_load_outcome show_loading_load(kvn_show_load_targets& targets, const wxString& name) {
    if (name.EndsWith("kvs")) {
        // The set empties itself, loads, and names the show after the file;
        // a file that does not load leaves the set as it was.
        targets.load_set_file(name);
        return kvn_show_load_outcome::set;
    }
    if (name.EndsWith("kvn"))
        return targets.load_show_file(name) ? kvn_show_load_outcome::show : kvn_show_load_outcome::nothing;
    show_loading_load_list(targets, name);
    return kvn_show_load_outcome::show_list;
}

}  // namespace

kvn_show_load_outcome kvn_load_showfile(kvn_show_load_targets& targets, const wxString& requested,
                                        kvn_show_load_origin origin) {
    const render_block_scope blocked;
    const wxString name = requested.empty() ? show_loading_default_show(targets.config()) : requested;
    if (name.empty()) return kvn_show_load_outcome::nothing;
    // Only this load's errors are its issues.
    targets.clear_last_error_text();
    kvn_show_load_outcome outcome = kvn_show_load_outcome::nothing;
    if (show_loading_readable(name))
        outcome = show_loading_load(targets, name);
    else
        show_loading_refuse_unreadable(name);
    targets.report_loading_issues(origin != kvn_show_load_origin::remote);
    return outcome;
}

wxString kvn_remote_show_refusal(const wxString& name) {
    if (name.empty()) return "the name is empty";
    if (!name.EndsWith(".kvn") && !name.EndsWith(".kvs") && !name.EndsWith(".kvnshowfile"))
        return "not a .kvn, .kvs or .kvnshowfile file: " + name;
    if (!show_loading_regular_file(name)) return "not an existing regular file: " + name;
    return {};
}
