#include "clips/kvn_clip.h"

#include "media/kvn_cached_media.h"

kvn_clip::~kvn_clip() {
    if (!media) return;
    // Normally the registry still holds the clip here. When its owner has
    // let go first, the media's references to it are already empty: an
    // empty reference makes the media drop those.
    const kvn_wptr<kvn_clip> self_ref = strong_count() > 0 ? kvn_wptr<kvn_clip>(this) : kvn_wptr<kvn_clip>();
    media->mark_user(false, self_ref);
    media->set_user_active(false, self_ref);
    media = nullptr;
}

int kvn_clip::get_type_id() const { return kvn_widget_kind::clip; }

void kvn_clip::set_media(kvn_cached_media* new_media) {
    const kvn_wptr<kvn_clip> self_ref(this);
    if (media) {
        media->mark_user(false, self_ref);
        media->set_user_active(false, self_ref);
    }
    media = new_media;
    if (media) {
        media->mark_user(true, self_ref);
        media->set_user_active(true, self_ref);
    }
}
