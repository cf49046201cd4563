/*
 * Keeps a temporary file beside the target and either renames it over the target or removes it.
 * The constructor clears the way, the owner writes temporary(), and commit() or the destructor
 * ends the matter.
 */
#include "foundation/files/kvn_file_replacement.h"

#include <filesystem>
#include <system_error>

#include "foundation/files/kvn_native_path.h"
#include "foundation/report/kvn_report.h"

namespace {

wxFileName temporary_beside(const wxFileName& target) {
    wxFileName temporary(target);
    // "a.kvs" becomes "a.partial.kvs": the same folder keeps the rename within one file system.
    temporary.SetName(target.GetName() + ".partial");
    return temporary;
}

}  // namespace

kvn_file_replacement::kvn_file_replacement(const wxFileName& target)
    : target_(target), temporary_(temporary_beside(target)) {
    // commit() takes an existing temporary file as newly written, so an old one must not remain.
    remove_temporary();  // left over from an interrupted run
}

kvn_file_replacement::~kvn_file_replacement() {
    if (!committed_) remove_temporary();
}

bool kvn_file_replacement::commit() {
    // Set before the outcome is known: from here on commit() does its own cleanup and the
    // destructor does nothing.
    committed_ = true;
    std::error_code error;
    if (!std::filesystem::exists(kvn_native_path(temporary_), error)) return true;
    std::filesystem::rename(kvn_native_path(temporary_), kvn_native_path(target_), error);
    if (!error) return true;
    remove_temporary();
    KVN_ERROR("LS008: Cannot replace file " + target_.GetFullPath() + " (" + wxString(error.message()) + ")");
    return false;
}

void kvn_file_replacement::remove_temporary() const {
    std::error_code error;  // a missing file is no error: nothing to remove is the usual case
    std::filesystem::remove(kvn_native_path(temporary_), error);
    if (error)
        KVN_INFO("LS008: Cannot remove temporary file " + temporary_.GetFullPath() + " (" + wxString(error.message()) +
                 ")");
}
