// Track services for tests: the answers of a program with nothing to
// publish, no master output, no Live Editor (no live clips), no set, no
// render size and no active track; the settings store a test points it at
// (else a scratch store of its own), the widget registry a test made and the
// media opener a test installed (both enter the context's slots). Tests
// override what they watch.
#pragma once
#include "clips/kvn_clip.h"
#include "clips/tracks/kvn_track.h"
#include "clips/tracks/kvn_track_services.h"
#include "clips/tracks/kvn_trackmanager.h"
#include "kvn_scratch_config.h"
#include "widgets/kvn_app_context.h"

#include <memory>
#include <utility>

namespace kvn_test {

class default_track_services : public kvn_track_services {
public:
    void request_state_update() override {}
    void request_composition_rebuild() override {}
    kvn_wptr<kvn_clip> add_live_clip(kvn_cached_media* /*media*/) override { return {}; }
    kvn_wptr<kvn_clip> add_live_clip_copy(const kvn_wptr<kvn_clip>& /*source*/) override { return {}; }
    kvn_feedback_sink* feedback_sink() override { return nullptr; }
    void set_current_patch(const kvn_wptr<kvn_track_patch>& /*patch*/) override {}
    void request_snapshot() override {}
    std::pair<int, int> render_size() override { return {0, 0}; }
    kvn_wptr<kvn_layer_track> active_track() override { return {}; }
    kvn_config& config() override { return store ? *store : *own_store; }
    kvn_widgetregistry* registry() override { return kvn_app_context::current().registry(); }
    kvn_media_opener* media_opener() override { return kvn_app_context::current().media_opener(); }

    // The store the tracks and layers read; null: own_store.
    kvn_config* store = nullptr;
    scratch_config own_store;
};

// Hands every request to the services the test points it at (by default,
// the answers above), so a test can change what the tracks reach after the
// track manager was made.
class relay_track_services : public kvn_track_services {
public:
    void request_state_update() override { to->request_state_update(); }
    void request_composition_rebuild() override { to->request_composition_rebuild(); }
    kvn_wptr<kvn_clip> add_live_clip(kvn_cached_media* media) override { return to->add_live_clip(media); }
    kvn_wptr<kvn_clip> add_live_clip_copy(const kvn_wptr<kvn_clip>& source) override {
        return to->add_live_clip_copy(source);
    }
    kvn_feedback_sink* feedback_sink() override { return to->feedback_sink(); }
    void set_current_patch(const kvn_wptr<kvn_track_patch>& patch) override { to->set_current_patch(patch); }
    void request_snapshot() override { to->request_snapshot(); }
    kvn_widgetregistry* registry() override { return to->registry(); }
    kvn_media_opener* media_opener() override { return to->media_opener(); }
    // The layers' render size, active track and settings store stay the
    // relay's own, whatever it hands the rest to.
    kvn_config& config() override { return defaults.config(); }
    std::pair<int, int> render_size() override { return size; }
    kvn_wptr<kvn_layer_track> active_track() override {
        if (!tracks || !*tracks) return {};
        return (*tracks)->get_active_track();
    }
    // Back to the answers of a program without those parts.
    void reset() { to = &defaults; }

    default_track_services defaults;
    kvn_track_services* to = &defaults;
    std::pair<int, int> size{0, 0};
    // The track manager whose active track the layers get (none: null).
    const std::unique_ptr<kvn_trackmanager>* tracks = nullptr;
};

}  // namespace kvn_test
