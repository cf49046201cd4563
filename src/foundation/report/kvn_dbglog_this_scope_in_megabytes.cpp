#include "foundation/report/kvn_dbglog_this_scope_in_megabytes.h"

#include <unistd.h>

#include <fstream>

#include <wx/log.h>

kvn_dbglog_this_scope_in_megabytes::kvn_dbglog_this_scope_in_megabytes(std::wstring label)
    : start_bytes_(working_set_bytes()), label_(std::move(label)) {}

kvn_dbglog_this_scope_in_megabytes::~kvn_dbglog_this_scope_in_megabytes() {
    const std::int64_t now = working_set_bytes();
    if (now < 0 || start_bytes_ < 0 || !wxLog::IsLevelEnabled(wxLOG_Debug, wxLOG_COMPONENT)) return;
    wxLogGeneric(wxLOG_Debug, "%s", wxString("KVN Memory diff in bytes <") + wxString(label_) + "> " +
                                        wxString::Format("%lld", static_cast<long long>(now - start_bytes_)));
}

std::int64_t kvn_dbglog_this_scope_in_megabytes::working_set_bytes() {
    std::ifstream statm("/proc/self/statm");
    long long total_pages = 0;
    long long resident_pages = 0;
    if (!(statm >> total_pages >> resident_pages)) return -1;
    return resident_pages * static_cast<std::int64_t>(sysconf(_SC_PAGESIZE));
}
