/*
 * Samples the process's resident memory when the object is made and again when it is destroyed,
 * then logs the signed difference under the label, so the object's lifetime is the measured scope.
 */
#include "foundation/report/kvn_dbglog_this_scope_in_megabytes.h"

#include <wx/log.h>

#include "platform/kvn_system_memory.h"

kvn_dbglog_this_scope_in_megabytes::kvn_dbglog_this_scope_in_megabytes(std::wstring label)
    : start_bytes_(working_set_bytes()), label_(std::move(label)) {}

kvn_dbglog_this_scope_in_megabytes::~kvn_dbglog_this_scope_in_megabytes() {
    const std::int64_t now = working_set_bytes();
    // A sample of -1 means the memory could not be read; a difference taken from it would be a
    // false figure.
    if (now < 0 || start_bytes_ < 0 || !wxLog::IsLevelEnabled(wxLOG_Debug, wxLOG_COMPONENT)) return;
    wxLogGeneric(wxLOG_Debug, "%s",
                 wxString("KVN Memory diff in bytes <") + wxString(label_) + "> " +
                     wxString::Format("%lld", static_cast<long long>(now - start_bytes_)));
}

std::int64_t kvn_dbglog_this_scope_in_megabytes::working_set_bytes() { return kvn_system_memory::resident_set_bytes(); }
