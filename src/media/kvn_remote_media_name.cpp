/*
 * Decides by tests on the name first, and asks the file system only about names that are not live.
 */
#include "media/kvn_remote_media_name.h"

#include <filesystem>
#include <system_error>

#include <wx/filename.h>

#include "foundation/report/kvn_report.h"
#include "media/cache/kvn_cached_media.h"
#include "media/cache/kvn_globalmediacache.h"
#include "media/kvn_live_source_names.h"

namespace {

// Follows symbolic links: a link to a regular file counts as one.
bool names_regular_file(const wxString& name) {
    // With an error code the query does not throw; a failure counts as no regular file.
    std::error_code error;
    const std::filesystem::file_status status =
        std::filesystem::status(std::filesystem::path(name.utf8_string()), error);
    return !error && std::filesystem::is_regular_file(status);
}

}  // namespace

bool accept_remote_media_name(const kvn_globalmediacache& cache, const wxString& name) {
    if (is_live_source_name(name) || cache.names_live_input(name)) return true;
    // The order matters: the cache is asked for the kind only once the file is known to exist.
    if (!name.empty() && names_regular_file(name) &&
        cache.get_media_kind_for_file(wxFileName(name)) != kvn_media_kind::not_a_media)
        return true;
    log_info_once("IO026: Refused to open media by remote request: " + name);
    return false;
}
