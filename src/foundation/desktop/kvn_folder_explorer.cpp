/*
 * Opens a folder by passing an xdg-open argument vector to a detached process.
 */
#include "foundation/desktop/kvn_folder_explorer.h"

#include "platform/kvn_detached_process.h"

std::vector<std::string> explorer_arguments(const wxString& folder) {
    const wxCharBuffer narrow = folder.fn_str();
    // A std::string must not be built from a null pointer, so a null buffer becomes an empty
    // argument.
    return {"xdg-open", narrow.data() ? narrow.data() : ""};
}

bool open_folder_in_explorer(const wxString& folder) { return kvn_detached_process::start(explorer_arguments(folder)); }
