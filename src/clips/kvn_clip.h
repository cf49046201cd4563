// kvn_clip: one media item being played, and the user of its media. A clip
// keeps a plain pointer to its media (owned by the global media cache) and
// registers with it as a user for as long as it holds it; a dying clip
// leaves its media's user sets.
//
// Threads: GUI thread.
#pragma once
#include "widgets/kvn_widget.h"

class kvn_cached_media;

class kvn_clip : public virtual kvn_widget {
public:
    kvn_clip() = default;
    // Leaves the media it holds.
    ~kvn_clip() override;

    int get_type_id() const override;

    // Leaves the old media (mark_user and set_user_active with false) and
    // takes the new one (the same with true); null leaves the clip without
    // media. The clip needs its strong owner (its registration) for this.
    void set_media(kvn_cached_media* new_media);
    kvn_cached_media* get_media() const { return media; }

private:
    kvn_cached_media* media = nullptr;
};
