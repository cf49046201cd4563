#include "editor/kvn_live_editor.h"

#include <algorithm>
#include <stdexcept>
#include <tuple>

#include "clips/kvn_clip.h"
#include "foundation/system/kvn_shell_state.h"
#include "widgets/kvn_app_context.h"
#include "widgets/kvn_widget_kind.h"
#include "widgets/kvn_widgetregistry.h"

namespace {

// A clip's canvas place as the clip keeps it: x in the low half, y in the
// high half.
std::uint64_t live_editor_packed_place(std::int32_t x, std::int32_t y) {
    return static_cast<std::uint64_t>(static_cast<std::uint32_t>(x)) |
           (static_cast<std::uint64_t>(static_cast<std::uint32_t>(y)) << 32);
}

}  // namespace

kvn_live_editor::~kvn_live_editor() {
    while (!clips.empty()) {
        const kvn_wptr<kvn_clip> last = clips.back();
        if (!last) {
            // Deleted by other means: nothing left to remove.
            clips.pop_back();
            continue;
        }
        try {
            if (!remove_clip(last)) clips.pop_back();
        } catch (const std::exception&) {
            clips.pop_back();
        }
    }
}

kvn_wptr<kvn_clip> kvn_live_editor::create_clip() { return kvn_wptr<kvn_clip>(new kvn_clip(services)); }

std::pair<std::int32_t, std::int32_t> kvn_live_editor::pointer_canvas_position() const { return {0, 0}; }

kvn_wptr<kvn_clip> kvn_live_editor::append(const kvn_wptr<kvn_clip>& clip, std::int32_t x, std::int32_t y) {
    if (!clip) throw std::runtime_error("Null pointer");
    clip->set_canvas_position(live_editor_packed_place(x, y));
    clips.push_back(clip);
    return clip;
}

kvn_wptr<kvn_clip> kvn_live_editor::add_clip_with_media(kvn_cached_media* media, std::int32_t x, std::int32_t y) {
    const kvn_wptr<kvn_clip> clip = create_clip();
    if (media) clip->set_media(media, true);
    if (x == pointer_place && y == pointer_place) std::tie(x, y) = pointer_canvas_position();
    return append(clip, x, y);
}

kvn_wptr<kvn_clip> kvn_live_editor::add_clip_copy(const kvn_wptr<kvn_clip>& source, bool copy_oneshot_speed) {
    if (!source) throw std::runtime_error("Null pointer");
    const kvn_wptr<kvn_clip> clip = create_clip();
    clip->copy_from(*source, copy_oneshot_speed);
    return append(clip, -1, -1);
}

bool kvn_live_editor::remove_clip(const kvn_wptr<kvn_clip>& clip) {
    if (!clip) throw std::runtime_error("Null pointer");
    if (clip->get_type_id() == kvn_widget_kind::preload_clip) return true;
    const auto found = std::find(clips.begin(), clips.end(), clip);
    if (found == clips.end()) return false;
    clips.erase(found);
    kvn_widgetregistry* registry = kvn_app_context::current().registry();
    if (kvn_shell::is_shutting_down() || !registry) {
        kvn_wptr<kvn_clip>(clip).destroy_target();
    } else {
        registry->queue_top_layer_removal(kvn_wptr<kvn_widget>(clip.target()));
    }
    return true;
}

void kvn_live_editor::raise_clip(const kvn_wptr<kvn_clip>& clip) {
    const auto found = std::find(clips.begin(), clips.end(), clip);
    if (found == clips.end()) return;
    std::rotate(found, found + 1, clips.end());
}
