// kvn_media_drop_targets: where the global media cache puts what it adds
// and cannot place itself: an empty clip in the Live Editor, and the widget
// that takes files landing on no other widget (the editor). The composition
// implements it and hands it to the cache when it builds the cache.
//
// GUI thread only.
#pragma once
#include <cstdint>

#include "widgets/kvn_wptr.h"

class kvn_cached_media;
class kvn_widget;

class kvn_media_drop_targets {
public:
    virtual ~kvn_media_drop_targets() = default;

    // A clip with that media (null: an empty clip) in the Live Editor at
    // (x, y) in canvas units ((-33, -33): where the pointer is); nothing
    // without an editor.
    virtual void add_live_clip(kvn_cached_media* media, std::int32_t x, std::int32_t y) = 0;
    // The widget that takes files no widget under the mouse took; empty
    // when there is none.
    virtual kvn_wptr<kvn_widget> fallback_drop_target() = 0;
};
