/*
 * Builds the folder and file names the program uses and creates the per-user subfolders on demand.
 * The cache and thumbnail names all go through get_local_data_subfolder, so asking for one of them
 * may create the folder. The only state that changes is the working folder, kept behind a mutex
 * until it is reset.
 */
#include "foundation/files/kvn_app_folders.h"

#include <mutex>

#include <wx/filefn.h>
#include <wx/filename.h>

#include "foundation/files/kvn_file_identity.h"
#include "foundation/files/kvn_native_path.h"
#include "foundation/report/kvn_report.h"
#include "platform/kvn_user_folders.h"

namespace {

// wxFileName and wxString joins here are plain text, so each folder must bring its own separator
// at the end.
constexpr wxChar separator = wxFILE_SEP_PATH;

wxString from_path(const std::filesystem::path& path) { return wxString(path.c_str(), *wxConvFileName); }

// The current working directory with a separator at the end; empty when it
// cannot be read.
wxString current_folder() {
    // "/home/a" becomes "/home/a/", while "/" already ends with the separator and stays as it is.
    const wxString cwd = wxGetCwd();
    if (cwd.empty() || cwd.Last() == separator) return cwd;
    return cwd + separator;
}

// The working folder kept by working_dir_path, under its lock.
struct kept_working_folder {
    std::mutex lock;
    wxString folder;
};

// A function-local static is built on first use, and C++ makes that safe against two threads
// arriving together.
kept_working_folder& working_folder() {
    static kept_working_folder kept;
    return kept;
}

}  // namespace

wxString working_dir_path(const wxString& relative) {
    kept_working_folder& kept = working_folder();
    std::lock_guard guard(kept.lock);
    // An unreadable working folder leaves the kept text empty, so the next call tries again
    // instead of keeping the failure.
    if (kept.folder.empty()) kept.folder = current_folder();
    return kept.folder + relative;
}

void reset_working_dir_path() {
    kept_working_folder& kept = working_folder();
    std::lock_guard guard(kept.lock);
    kept.folder.clear();
}

wxString get_local_data_subfolder(const wxString& name) {
    const wxString path = from_path(kvn_user_folders::local_data_folder()) + separator + name + separator;
    const std::filesystem::path folder = kvn_native_path(path);
    // The overload with an error code returns false instead of throwing, so an unreadable folder
    // is treated like a missing one.
    std::error_code error;
    // Another thread creating the same folder at the same moment is fine:
    // only the existence afterwards counts.
    if (!std::filesystem::is_directory(folder, error)) kvn_user_folders::create_private(folder);
    if (!std::filesystem::is_directory(folder, error)) {
        KVN_INFO("S001:Thumbnail directory does not exist ( cannot create? )");
        return wxString();
    }
    return path;
}

wxString get_fileinfo_cache_folder() { return get_local_data_subfolder("fileinfo_cache"); }

wxString get_fileinfo_cache_file(const wxString& name) { return get_fileinfo_cache_folder() + name + ".thumbnail"; }

wxString get_thumbnail_path(const wxString& media_path) {
    // The identity depends on path and modification time, so a changed file gets a new thumbnail
    // name and the old thumbnail is no longer found.
    const std::uint64_t identity = file_identity_number(wxFileName(media_path));
    // The cast gives Format exactly the type %llu expects, whichever type std::uint64_t is on the
    // platform.
    return get_fileinfo_cache_folder() + wxString::Format("%llu", static_cast<unsigned long long>(identity)) +
           ".thumbnail";
}

wxString get_default_cache_folder() {
    // With a local data folder of "/home/a/x/prog" this gives "/home/a/x/cache/".
    return from_path(kvn_user_folders::local_data_folder().parent_path()) + separator + "cache" + separator;
}

wxString get_abspath_cache_name() {
    static const wxString name = wxString("abspath") + "_x64";
    return name;
}
