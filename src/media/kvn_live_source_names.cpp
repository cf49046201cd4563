/*
 * Makes map keys from device names and recognises live source names by a process-wide set of
 * prefixes, guarded by live_prefix_lock.
 */
#include "media/kvn_live_source_names.h"

#include <mutex>
#include <set>

namespace {

std::mutex live_prefix_lock;

// Callers hold live_prefix_lock for as long as they use the reference, loops included.
std::set<wxString>& live_prefixes() {
    static std::set<wxString> prefixes;
    return prefixes;
}

bool is_plain_ascii_alnum(wxUniChar c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

}  // namespace

wxString sanitize_live_device_name(const wxString& name) {
    wxString key;
    key.reserve(name.length());
    // Different names can give the same key: "Cam 1" and "Cam-1" both become "Cam_1".
    for (wxUniChar c : name) key += is_plain_ascii_alnum(c) ? c : wxUniChar('_');
    return key;
}

void register_live_source_prefix(const wxString& prefix) {
    std::lock_guard lock(live_prefix_lock);
    live_prefixes().insert(prefix);
}

void forget_live_source_prefixes() {
    std::lock_guard lock(live_prefix_lock);
    live_prefixes().clear();
}

bool is_live_source_name(const wxString& name) {
    const wxString lower = name.Lower();
    std::lock_guard lock(live_prefix_lock);
    // Matches anywhere in the name, so "my_ndi_cam" fits the prefix "NDI_".
    for (const wxString& prefix : live_prefixes())
        if (lower.Contains(prefix.Lower())) return true;
    return false;
}
