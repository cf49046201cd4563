// The clip's answers to its media's decoder thread, read from the snapshot
// the GUI thread publishes.
#include <algorithm>
#include <vector>

#include "clips/kvn_clip.h"
#include "clips/kvn_clip_services.h"
#include "foundation/config/kvn_config.h"
#include "media/cache/kvn_cached_media.h"
#include "widgetkinds/sliders/kvn_slider.h"

// Without media, the frame count and duration become 0, so a position computed from them is 0 as
// well.
void kvn_clip::publish_sync_snapshot() {
    kvn_clip_sync_snapshot& s = sync_snapshot;
    s.has_media.store(media != nullptr);
    s.frame_count.store(media ? static_cast<double>(media->get_frame_count()) : 0.0);
    s.frame_duration.store(media ? static_cast<double>(media->get_frame_duration()) : 0.0);
    s.anchor.store(anchor);
    s.key_in.store(get_key_in());
    s.key_out.store(get_key_out());
    s.speed.store(get_speed());
    s.oneshot_speed.store(oneshot_speed);
    s.stopped_oneshot.store(is_oneshot() && is_speed_zero());
    s.volume_factor.store(audio_fade->get_scaled_value());
    s.cascading.store(is_cascading());
    s.silent_if_no_layer.store(services.config().get_bool("/audiomanager/clips/", "silent_if_no_layer", true));
    // Starting from 1 and taking the minimum lets the dimmest layer decide: levels 0.8 and 0.3
    // publish 0.3.
    double level = 1.0;
    for (const auto& layer : layer_users) level = std::min(level, services.layer_level(layer));
    s.layer_level.store(level);
    s.master_opacity.store(services.master_opacity());
    s.layer_count.store(static_cast<int>(layer_users.size()));
}

// With cascading off, the volume factor alone counts. With it on, the lower of layer level and
// master scales it: factor 1.5, layers 0.4 and master 0.8 give 0.6.
double kvn_clip::update_audio_level() {
    const kvn_clip_sync_snapshot& s = sync_snapshot;
    double level = 1.0;
    if (s.cascading.load()) level = std::min(s.layer_level.load(), s.master_opacity.load());
    // A clip without layers has layer level 1, so silence needs this separate test, which holds
    // with cascading off too.
    if (s.layer_count.load() == 0 && s.silent_if_no_layer.load()) level = 0.0;
    return s.volume_factor.load() * level;
}

void kvn_clip::get_sync_position(double& time_ms, double& jump_ms, double& frame) {
    const kvn_clip_sync_snapshot& s = sync_snapshot;
    if (!s.has_media.load()) {
        time_ms = 0.0;
        jump_ms = -1.0;
        return;
    }
    const double frames = s.frame_count.load();
    const double duration = s.frame_duration.load();
    // The exchange reads and clears the flag in one step, so one wrap is reported as one jump.
    if (wrap_flag.exchange(false)) {
        // A stopped one-shot has speed zero and thus no direction; its one-shot speed supplies it.
        const double direction = s.stopped_oneshot.load() ? s.oneshot_speed.load() : s.speed.load();
        const double key = direction > 0.0 ? s.key_in.load() : s.key_out.load();
        // 250 frames of 40 ms with the key at 0.5 give a jump to 5000 ms.
        jump_ms = static_cast<float>(frames) * static_cast<float>(key) * static_cast<float>(duration);
    } else {
        jump_ms = -1.0;
    }
    const double anchor_now = s.anchor.load();
    time_ms = duration * anchor_now * frames;
    frame = frames * anchor_now;
}
