/*
 * Makes a fresh folder with mkdtemp and removes the whole tree when the object goes. path_ is set
 * once the folder exists; a throwing constructor runs no destructor, so nothing is removed then.
 */
#include "foundation/files/kvn_private_temp_folder.h"

#include <stdlib.h>

#include <cerrno>
#include <system_error>

#include <wx/filename.h>

#include "foundation/report/kvn_report.h"

namespace fs = std::filesystem;

kvn_private_temp_folder::kvn_private_temp_folder(const std::string& prefix) {
    // mkdtemp replaces the six X characters in place, so pattern must be a writable string and
    // holds the real name afterwards.
    std::string pattern = (fs::temp_directory_path() / (prefix + "XXXXXX")).string();
    if (!mkdtemp(pattern.data()))  // mkdtemp makes the folder with mode 0700
        throw std::system_error(errno, std::generic_category(), "cannot make a temporary folder " + pattern);
    path_ = pattern;
}

kvn_private_temp_folder::~kvn_private_temp_folder() {
    std::error_code error;
    // The error_code overload reports a failed removal through error instead of throwing out of
    // the destructor.
    fs::remove_all(path_, error);
    if (error) KVN_INFO("LS008: Cannot remove temporary folder " + path_.string() + " (" + error.message() + ")");
}

wxString kvn_private_temp_folder::file(const wxString& name) const {
    return wxFileName(wxString(path_.c_str(), *wxConvFileName), name).GetFullPath();
}
