// Layer tests: a widget registry, the configuration store, a driven engine
// clock, clips with a media of chosen picture size, a track and a preload
// clip that record what layers ask of them, and a Control key the test
// holds.
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "clips/kvn_clip.h"
#include "clips/kvn_clip_fixture.h"
#include "clips/layers/kvn_layer.h"
#include "clips/layers/kvn_layer_preload.h"
#include "clips/layers/kvn_layer_services.h"
#include "clips/layers/kvn_layer_track.h"
#include "foundation/config/kvn_config.h"
#include "foundation/config/kvn_settings.h"
#include "foundation/gldraw/kvn_texture_pool.h"
#include "foundation/system/kvn_shell_state.h"
#include "support/kvn_fake_shift_key.h"
#include "support/kvn_scoped_install.h"
#include "support/kvn_scratch_config.h"
#include "support/kvn_test_env.h"
#include "widgets/addresses/kvn_widgetregistry.h"
#include "widgets/events/kvn_modifier_keys.h"
#include "widgets/kvn_main_frame_scope.h"
#include "widgets/kvn_main_layout_host.h"
#include "widgets/kvn_status_host_fake.h"
#include "widgets/kvn_widget_kind.h"

namespace kvn_layer_test {

class sized_media : public kvn_test::clip_fake_media {
public:
    sized_media(int w, int h) : clip_fake_media(100, 40.0f) { set_size(w, h); }
    void set_size(int w, int h) {
        width = w;
        height = h;
    }
};

// A track that holds layers it owns and records the calls. Like the real
// track it destroys a released layer later (bury), never inside the call.
class fake_track : public kvn_layer_track {
public:
    // Its layers get services.
    explicit fake_track(kvn_layer_services& services) : layer_services(services) {}
    int get_type_id() const override { return 8; }  // the track's kind
    void release_layer(kvn_layer& layer) override {
        released.push_back(&layer);
        const auto held = std::find_if(layers.begin(), layers.end(), [&](const auto& l) { return l.get() == &layer; });
        if (held == layers.end()) return;
        released_layers.push_back(std::move(*held));
        layers.erase(held);
    }
    void release_all_layers() override {
        for (auto& layer : layers) {
            released.push_back(layer.get());
            released_layers.push_back(std::move(layer));
        }
        layers.clear();
    }
    void bury() { released_layers.clear(); }
    void mark_changed() override { ++changes; }
    void relink_transform_sets() override { ++relinks; }

    kvn_layer& add_layer() {
        layers.push_back(std::make_unique<kvn_layer>(layer_services, layer_modes));
        layers.back()->set_track(kvn_wptr<kvn_layer_track>(this));
        return *layers.back();
    }
    bool holds(const kvn_layer* layer) const {
        return std::any_of(layers.begin(), layers.end(), [&](const auto& held) { return held.get() == layer; });
    }

    kvn_layer_services& layer_services;
    // The layer modes its layers offer (none unless a test adds some).
    kvn_combo::choice_list layer_modes = std::make_shared<wxArrayString>();
    std::vector<std::unique_ptr<kvn_layer>> layers;
    std::vector<std::unique_ptr<kvn_layer>> released_layers;
    std::vector<kvn_layer*> released;
    int changes = 0;
    int relinks = 0;
};

// The program around the layers: a render size and an active track the
// test sets, no Live Editor and no fader feedback, the test's settings store
// and the widget registry and media opener in the context's slots.
struct fake_layer_services : kvn_layer_services {
    std::pair<int, int> render_size() override { return size; }
    kvn_wptr<kvn_layer_track> active_track() override {
        return active ? kvn_wptr<kvn_layer_track>(active) : kvn_wptr<kvn_layer_track>();
    }
    kvn_wptr<kvn_clip> add_live_clip(kvn_cached_media* /*media*/) override { return {}; }
    kvn_wptr<kvn_clip> add_live_clip_copy(const kvn_wptr<kvn_clip>& /*source*/) override { return {}; }
    kvn_feedback_sink* feedback_sink() override { return nullptr; }
    kvn_config& config() override { return store ? *store : *own_store; }
    kvn_widgetregistry* registry() override { return kvn_app_context::current().registry(); }
    kvn_media_opener* media_opener() override { return kvn_app_context::current().media_opener(); }
    kvn_config* store = nullptr;
    kvn_test::scratch_config own_store;
    std::pair<int, int> size{1920, 1080};
    fake_track* active = nullptr;
};

// A preload clip with its own layer settings.
class fake_preload : public kvn_clip, public kvn_layer_preload {
public:
    fake_preload(kvn_clip_services& services, kvn_layer_services& layers) : kvn_clip(services), own_layer(layers) {}
    int get_type_id() const override { return kvn_widget_kind::preload_clip; }
    bool is_activated() const override { return activated; }
    double get_layer_opacity() const override { return own_layer.get_opacity(); }
    void set_layer_opacity(double opacity) override { own_layer.Opacity.setValue(static_cast<float>(opacity)); }
    void take_layer_settings(const kvn_layer& layer) override {
        ++takes;
        own_layer.copy_settings_from(layer);
    }
    void take_clip_settings(kvn_clip& clip) override { clip_sources.push_back(&clip); }
    kvn_wptr<kvn_layer> play_onto(int track_number, int layer_number) override {
        plays.emplace_back(track_number, layer_number);
        return {};
    }

    bool activated = false;
    // The (track, layer) numbers of each play.
    std::vector<std::pair<int, int>> plays;
    kvn_layer own_layer;
    int takes = 0;
    std::vector<kvn_clip*> clip_sources;
};

// The model tests draw nothing: previews never acquire a texture.
struct no_texture_pool : kvn_texture_pool_service {
    GLuint acquire(int, int, int, int, GLenum) override { return 0; }
    void release(GLuint) override {}
};

struct ctrl_host : kvn_test::status_host {
    bool is_ctrl_down() override { return ctrl; }
    bool ctrl = false;
};

class layer_test : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(kvn_test::require_gui()) << "needs a display (run under xvfb-run)";
        frame = std::make_unique<kvn_test::main_frame_scope>();
        cfg = std::make_unique<kvn_test::scratch_config>();
        services.store = &**cfg;
        layer_services.store = &**cfg;
        pool_registration.emplace(pool);
        kvn_shell::set_engine_time(1000.0);
        registry = std::make_unique<kvn_widgetregistry>();
        shift_installed.emplace(shift_key);
        host_installed.emplace(host);
    }
    void TearDown() override {
        clips.clear();
        host_installed.reset();
        registry.reset();
        shift_installed.reset();
        pool_registration.reset();
        frame.reset();
    }

    // A clip showing a media of w x h pixels.
    kvn_clip& make_clip(int w, int h) {
        media.push_back(std::make_unique<sized_media>(w, h));
        clips.push_back(std::make_unique<kvn_clip>(services));
        clips.back()->set_media(media.back().get(), true);
        return *clips.back();
    }
    void advance(double ms) {
        kvn_shell::set_engine_time(kvn_shell::engine_time() + ms);
        registry->frame_update();
    }

    std::unique_ptr<kvn_test::main_frame_scope> frame;
    std::unique_ptr<kvn_test::scratch_config> cfg;
    std::unique_ptr<kvn_widgetregistry> registry;
    kvn_test::clip_fake_services services;
    ctrl_host host;
    kvn_fake_shift_key shift_key;
    std::optional<kvn_scoped_install<kvn_main_layout_host>> host_installed;
    std::optional<kvn_scoped_install<kvn_shift_key_reader>> shift_installed;
    no_texture_pool pool;
    std::optional<kvn_texture_pool_registration> pool_registration;
    fake_layer_services layer_services;
    std::pair<int, int>& render_size = layer_services.size;
    fake_track*& active = layer_services.active;
    std::vector<std::unique_ptr<sized_media>> media;
    std::vector<std::unique_ptr<kvn_clip>> clips;
};

}  // namespace kvn_layer_test
