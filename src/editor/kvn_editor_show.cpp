// The editor as the show object: the show file, the project base path and
// the report of a load's issues. The work is done by kvn_show_archive and
// kvn_project_paths; the editor keeps the base path and the show's name.
#include "clips/kvn_clip_services.h"
#include "editor/kvn_editor.h"
#include "editor/kvn_editor_shell.h"
#include "foundation/files/kvn_loading_file_version.h"
#include "foundation/report/kvn_report.h"
#include "showfile/kvn_project_paths.h"
#include "showfile/kvn_show_archive.h"
#include "showfile/kvn_show_unpacked.h"

#include <set>

namespace {

constexpr const char* show_file_loading_issues_text = "LS007: Issues during loading, please check log window";

// Every part the show holds reads its file before anything changes: a part
// that would not load refuses the whole show (LS009), and the set, the
// other parts and the show's name stay as they were. The unpacking checks
// the archive itself.
bool show_file_parts_load(const wxFileName& show, const std::vector<kvn_filesaveable*>& parts) {
    std::set<wxString> names;
    for (const kvn_filesaveable* part : parts)
        if (part) names.insert(kvn_show_archive::entry_name(*part));
    kvn_show_unpacked unpacked;
    if (!unpacked.unpack(show, names)) return false;
    for (kvn_filesaveable* part : parts) {
        if (!part) continue;
        const wxString name = kvn_show_archive::entry_name(*part);
        if (unpacked.has(name) && !part->check_file(wxFileName(unpacked.file(name)))) {
            KVN_ERROR("LS009: Cannot load the show file " + show.GetFullPath() + ": its part " + name +
                      " does not load; nothing was changed");
            return false;
        }
    }
    return true;
}

}  // namespace

bool kvn_editor::save_file(wxFileName file) {
    const wxFileName target = saving_target().IsOk() ? saving_target() : file;
    const bool saved = kvn_show_archive::save(
        file, target, get_show_parts(), [this](const wxFileName& folder) { project_base_path = folder; },
        services_.config());
    if (saved) shell_.set_show_name(target.GetFullPath());
    return saved;
}

bool kvn_editor::load_file(wxFileName file) {
    // A show file carries no version number of its own: its elements load
    // as current ones, whatever an earlier load left behind.
    const kvn_loading_file_version_scope version(0);
    if (!show_file_parts_load(file, get_show_parts())) return false;
    const bool loaded = kvn_show_archive::load(
        file, get_show_parts(), [this](const wxFileName& folder) { project_base_path = folder; }, show_model,
        services_.config(), shell_.undo_history());
    if (!loaded) return false;
    shell_.set_show_name(file.GetFullPath());
    shell_.update_tracks_after_show_load();
    return true;
}

std::vector<kvn_filesaveable*> kvn_editor::get_show_parts() const { return parts.all(); }

wxString kvn_editor::make_path_relative(const wxString& path) const {
    return kvn_make_path_relative(path, project_base_path);
}

wxString kvn_editor::resolve_project_path(const wxString& path) const {
    return kvn_resolve_project_path(path, project_base_path);
}

void kvn_report_loading_issues(kvn_editor_shell& shell, kvn_loading_report report) {
    if (shell.last_error_text().empty()) return;
    shell.set_status_text(show_file_loading_issues_text);
    if (report == kvn_loading_report::with_box) shell.show_error_box(show_file_loading_issues_text);
    shell.clear_last_error_text();
}
