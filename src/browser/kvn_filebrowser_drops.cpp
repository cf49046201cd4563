/*
 * Maps the kind number of a drop target to an action and runs it on the model's selection, either
 * through the file operations or through the services. A drop on a folder entry takes a separate
 * route: it works on the paths it is given, asks first, and then moves them one by one. The class
 * keeps no state of its own beyond three references, so the model, operations and services must
 * outlive it.
 */
#include "browser/kvn_filebrowser_drops.h"

#include <wx/intl.h>

#include "browser/kvn_filebrowser_drop_services.h"
#include "browser/kvn_filebrowser_model.h"
#include "browser/kvn_filebrowser_operations.h"
#include "foundation/report/kvn_report.h"

namespace {

namespace target_kind {
constexpr int status_field = 3;
constexpr int layer_manager = 6;
constexpr int live_editor = 11;
constexpr int track = 12;
constexpr int preload_clip = 15;
constexpr int preload_place = 16;
constexpr int playlist_cell = 28;
constexpr int preload_bank = 42;
constexpr int browser_entry = 56;
constexpr int browser_shortcut = 57;
constexpr int clip = 63;
}  // namespace target_kind

}  // namespace

kvn_filebrowser_drops::action kvn_filebrowser_drops::action_for(int kind) {
    switch (kind) {
        case target_kind::status_field: return action::delete_selection;
        case target_kind::layer_manager:
        case target_kind::track: return action::add_on_track;
        case target_kind::live_editor: return action::add_to_live_editor;
        case target_kind::preload_clip:
        case target_kind::preload_place:
        case target_kind::playlist_cell:
        case target_kind::preload_bank:
        case target_kind::browser_entry:
        case target_kind::browser_shortcut:
        case target_kind::clip: return action::hand_paths;
        default: return action::nothing;
    }
}

kvn_filebrowser_drops::kvn_filebrowser_drops(kvn_filebrowser_model& model, kvn_filebrowser_operations& operations,
                                             kvn_filebrowser_drop_services& services)
    : model_(model), operations_(operations), services_(services) {}

bool kvn_filebrowser_drops::drop_selection(int kind) {
    // A copy, because selection() returns a reference to the model's own set, which read_directory
    // clears.
    const std::set<std::string> paths = model_.selection();
    switch (action_for(kind)) {
        case action::delete_selection: operations_.delete_selection(); return true;
        case action::add_on_track:
        case action::add_to_live_editor: {
            const bool on_track = action_for(kind) == action::add_on_track;
            // A path that fails to open is logged and the loop goes on with the next one.
            for (const std::string& path : paths)
                if (!services_.add_live_clip(path, on_track))
                    KVN_INFO("File browser: " + path + " does not open as media; not added");
            return false;
        }
        case action::hand_paths:
            // An empty selection is not handed over, yet the drop still counts as taken.
            if (!paths.empty()) services_.hand_paths(paths);
            return true;
        case action::nothing: return false;
    }
    return false;
}

bool kvn_filebrowser_drops::drop_on_folder(const std::string& folder, const std::set<std::string>& paths) {
    if (!filebrowser_is_folder(folder)) return true;
    const std::string question = wxGetTranslation("Do you want to move these items?").utf8_string();
    if (!services_.ask_yes_no(question, question)) return true;
    // Exact text comparison: with folder "/a" and paths "/a" and "/b" nothing moves, not even
    // "/b".
    if (paths.count(folder) == 0) {
        for (const std::string& path : paths) operations_.move_into(path, folder);
    }
    // move_into does not re-read the folder, so one refresh covers the whole batch. A refresh
    // inside the loop would clear the model's selection, and with it paths if the caller passed
    // that set by reference.
    model_.refresh();
    return true;
}
