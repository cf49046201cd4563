// Finding, deleting and adding media of the global media cache.
#include <set>

#include <wx/filename.h>

#include "foundation/config/kvn_config.h"
#include "foundation/report/kvn_report.h"
#include "media/cache/kvn_globalmediacache.h"
#include "media/kvn_live_source_names.h"

// The shared owner returned keeps the media alive for the caller even if the map drops it
// afterwards.
std::shared_ptr<kvn_cached_media> kvn_globalmediacache::find_media(const wxString& name) const {
    const auto found = media.find(media_map_key(sanitize_live_device_name(name)));
    return found == media.end() ? nullptr : found->second;
}

std::vector<std::shared_ptr<kvn_cached_media>> kvn_globalmediacache::get_media_of_kind(int kind) const {
    std::vector<std::shared_ptr<kvn_cached_media>> found;
    for (const auto& [key, open] : media)
        if (open->get_media_kind() == kind) found.push_back(open);
    return found;
}

bool kvn_globalmediacache::delete_media_if_not_used_by_clips(const wxString& name) {
    try {
        wxString path = name;
        // This may rewrite the path and may wait for the operator's choice of folder, so it works
        // on a copy and runs before the locks are taken.
        check_and_ask_for_alternative_path(path);
        const std::string key = media_map_key(path);
        if (media.find(key) == media.end()) return true;
        std::lock_guard lock(cache_lock);
        // cache_lock comes first and loader_pass_lock second; taking them the other way round
        // elsewhere could deadlock.
        std::lock_guard pass(loader_pass_lock);
        // The entry may have gone before the lock was obtained, so the search is repeated and
        // absence still counts as success.
        const auto found = media.find(key);
        if (found == media.end()) return true;
        if (found->second->get_active_user_count() >= 1) return false;
        // The compression thread lets go of the media before it goes.
        if (compression_thread) compression_thread->remove_media(*found->second);
        media.erase(found);
        return true;
    } catch (...) {
        KVN_INFO("ERR in delete_media_if_not_used_by_clips");
        return false;
    }
}

wxString kvn_globalmediacache::get_default_clip_path() const {
    return wxString::FromUTF8(
        config_.get_string("/windows/misc/", "defaultclip", "./footage/22_WalkingMan_Outline_Loop_.avi"));
}

void kvn_globalmediacache::open_default_clip(std::int32_t x, std::int32_t y) {
    const wxString path = get_default_clip_path();
    wxArrayString names;
    // A missing file leaves the list empty, which add_files turns into an empty clip at (x, y).
    if (wxFileName::FileExists(path)) names.Add(path);
    add_files(names, x, y);
}

void kvn_globalmediacache::add_files(const wxArrayString& names, std::int32_t x, std::int32_t y) {
    if (names.empty()) {
        drop_targets.add_live_clip(nullptr, x, y);
        return;
    }
    // The set removes duplicates and also sorts: b.avi, a.avi, b.avi arrives as a.avi, b.avi, not
    // in the order chosen. The position is not used on this path.
    drop_targets.drop_files(std::set<wxString>(names.begin(), names.end()));
}
