// The clips that use a media: users (GUI thread, no lock) and active_users
// (under user_lock).
//
// Both sets order their references by the clip's address. A reference whose
// clip has gone would no longer sort where it stands, so each change first
// drops such references (walking the set, which needs no comparison); a
// clip normally leaves both sets itself before it dies (kvn_clip).
#include <algorithm>

#include "media/cache/kvn_cached_media.h"

namespace {
void kvn_cached_media_drop_gone_users(kvn_cached_media::clip_set& clips) {
    std::erase_if(clips, [](const kvn_cached_media::clip_ref& clip) { return !clip; });
}

void kvn_cached_media_change_user_set(kvn_cached_media::clip_set& clips, bool add, kvn_cached_media::clip_ref&& clip) {
    kvn_cached_media_drop_gone_users(clips);
    if (add) {
        if (clip) clips.insert(std::move(clip));
    } else {
        clips.erase(clip);
    }
}
}  // namespace

void kvn_cached_media::mark_user(bool add, clip_ref clip) {
    kvn_cached_media_change_user_set(users, add, std::move(clip));
}

void kvn_cached_media::set_user_active(bool active, clip_ref clip) {
    std::lock_guard<std::mutex> hold(user_lock);
    kvn_cached_media_change_user_set(active_users, active, std::move(clip));
    on_user_count_changed(static_cast<int>(active_users.size()));
}

int kvn_cached_media::get_active_user_count() const {
    std::lock_guard<std::mutex> hold(user_lock);
    return static_cast<int>(std::count_if(active_users.begin(), active_users.end(),
                                          [](const clip_ref& clip) { return static_cast<bool>(clip); }));
}
