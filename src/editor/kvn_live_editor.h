// kvn_live_editor: the Live Editor's list of free-standing clips, in
// drawing order (the last one on top). The clips own themselves as widgets
// of the registry; the list holds weak references to the clips it made.
// Removing a clip hands it to the registry's removal queue, which deletes
// it at the next frame update (at once while the program shuts down or
// when there is no registry), so a clip may remove itself from inside its
// own handlers.
//
// The view's canvas and its drawing are not part of the program yet: a
// clip asked for at the pointer's place lies at the canvas origin.
//
// GUI thread only.
#pragma once
#include <cstdint>
#include <utility>
#include <vector>

#include "widgets/kvn_wptr.h"

class kvn_cached_media;
class kvn_clip;
class kvn_clip_services;

class kvn_live_editor {
public:
    // The place that stands for "where the pointer is".
    static constexpr std::int32_t pointer_place = -33;

    // The clips it makes keep the services.
    explicit kvn_live_editor(kvn_clip_services& clip_services) : services(clip_services) {}
    // Every clip of the list is removed, the last first.
    ~kvn_live_editor();
    kvn_live_editor(const kvn_live_editor&) = delete;
    kvn_live_editor& operator=(const kvn_live_editor&) = delete;

    // A new clip, not yet in the list.
    kvn_wptr<kvn_clip> create_clip();
    // A new clip showing media (null: none) at (x, y) in canvas pixels,
    // (pointer_place, pointer_place) for the pointer's place; appended.
    kvn_wptr<kvn_clip> add_clip_with_media(kvn_cached_media* media, std::int32_t x, std::int32_t y);
    // A new clip copying source (kvn_clip::copy_from with the flag) at
    // (-1, -1); appended. Throws "Null pointer" without a source.
    kvn_wptr<kvn_clip> add_clip_copy(const kvn_wptr<kvn_clip>& source, bool copy_oneshot_speed);
    // False when the clip is not in the list; a preload clip stays where it
    // is and answers true. Throws "Null pointer" for an empty reference.
    bool remove_clip(const kvn_wptr<kvn_clip>& clip);
    // Moves the clip to the end of the list; nothing when it is not there.
    void raise_clip(const kvn_wptr<kvn_clip>& clip);

    const std::vector<kvn_wptr<kvn_clip>>& get_clips() const { return clips; }

private:
    std::pair<std::int32_t, std::int32_t> pointer_canvas_position() const;
    kvn_wptr<kvn_clip> append(const kvn_wptr<kvn_clip>& clip, std::int32_t x, std::int32_t y);

    kvn_clip_services& services;
    std::vector<kvn_wptr<kvn_clip>> clips;
};
