/*
 * Keeps one hook for the whole program and sends both path queries through it. Installing replaces
 * both functions together, so a default-constructed hook uninstalls them.
 */
#include "foundation/files/kvn_project_path_hook.h"

#include <utility>

namespace {

kvn_project_path_hook& installed_project_path_hook() {
    // Built on first use, so a call during static initialisation already finds a valid, empty
    // hook.
    static kvn_project_path_hook hook;
    return hook;
}

}  // namespace

void set_project_path_hook(kvn_project_path_hook hook) { installed_project_path_hook() = std::move(hook); }

wxString project_relative_path(const wxString& path) {
    const auto& make_relative = installed_project_path_hook().make_relative;
    return make_relative ? make_relative(path) : path;
}

wxString project_resolved_path(const wxString& path) {
    const auto& resolve = installed_project_path_hook().resolve;
    return resolve ? resolve(path) : path;
}
