// Clip tests: a media whose frame count, frame duration and readiness the
// test chooses and which records what the clip tells it, a widget
// registry, the configuration store, a driven engine clock and a seeded
// 15-bit generator.
#pragma once
#include <gtest/gtest.h>

#include <tinyxml.h>

#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "clips/kvn_clip.h"
#include "clips/kvn_clip_services.h"
#include "foundation/config/kvn_config.h"
#include "foundation/report/kvn_report.h"
#include "foundation/system/kvn_shell_state.h"
#include "media/cache/kvn_cached_media.h"
#include "support/kvn_fake_clip_services.h"
#include "support/kvn_fake_media_store.h"
#include "support/kvn_fake_shift_key.h"
#include "support/kvn_scoped_install.h"
#include "support/kvn_scratch_config.h"
#include "widgetkinds/sliders/kvn_slider.h"
#include "widgets/addresses/kvn_widgetregistry.h"
#include "widgets/events/kvn_modifier_keys.h"
#include "widgets/kvn_random15.h"

namespace kvn_test {

class clip_fake_media : private fake_media_store, public kvn_cached_media {
public:
    clip_fake_media(unsigned frames, float duration, int kind = kvn_media_kind::movie)
        : kvn_cached_media(*fake_store_), kind_(kind) {
        frame_count = frames;
        frame_duration = duration;
    }
    int get_media_kind() const override { return kind_; }
    bool openVerifyInit(const wxString& /*name*/) override { return true; }
    void loadFrameIntoTexture(unsigned& frame, clip_ref /*clip*/, int /*offset*/) override { frame = 0; }
    bool is_frame_ready(clip_ref /*clip*/) override { return frame_ready; }
    bool is_synchronizable() const override { return synchronizable; }
    void seek(clip_ref /*clip*/, std::int32_t frame, double& /*fraction*/) override { seeks.push_back(frame); }
    void set_speed(clip_ref /*clip*/, double& speed) override { speeds.push_back(speed); }
    wxString get_display_name() const override { return "fake media"; }
    bool has_audio() const override { return audio_channels > 0; }
    void set_audio_mapping(clip_ref clip, const std::vector<int>& routing) override {
        mapped_clips.push_back(clip.target());
        mappings.push_back(routing);
    }
    // Keeps the "tag" attribute of each settings element it reads.
    void read_settings_xml(TiXmlElement* parent) override {
        const char* tag = parent ? parent->Attribute("tag") : nullptr;
        settings_read.push_back(tag ? tag : "");
    }

    bool frame_ready = true;
    bool synchronizable = true;
    std::vector<std::int32_t> seeks;
    std::vector<double> speeds;
    std::vector<kvn_clip*> mapped_clips;
    std::vector<std::vector<int>> mappings;
    std::vector<std::string> settings_read;

private:
    int kind_;
};

// Services that record what the clip asks of the program.
class clip_fake_services : public default_clip_services {
public:
    double has_clip_sync(const std::string& /*key*/) override { return queued_sync; }
    void remove_clip_sync(const std::string& key) override { removed_sync_keys.push_back(key); }
    bool editor_exists() override { return editor; }
    void remove_live_clip(const kvn_wptr<kvn_clip>& /*clip*/) override { ++live_clip_removals; }
    void raise_live_clip(const kvn_wptr<kvn_clip>& /*clip*/) override { ++live_clip_raises; }
    kvn_wptr<kvn_layer> place_on_active_track(const kvn_wptr<kvn_clip>& clip, std::int32_t layer_index) override {
        placed_clips.push_back(clip.target());
        placed_indexes.push_back(layer_index);
        return placed_layer;
    }
    kvn_wptr<kvn_layer> selected_layer() override { return selected; }
    bool is_layer_on_active_track(const kvn_wptr<kvn_widget>& layer) override {
        return active_track_layers.count(layer.target()) > 0;
    }
    void detach_effect_owner(const kvn_wptr<kvn_clip>& /*clip*/) override { ++effect_detaches; }
    void drop_owner_parameters(const kvn_wptr<kvn_clip>& /*clip*/) override { ++effect_drops; }
    int audio_output_count() override { return audio_outputs; }

    double queued_sync = -33.0;
    int audio_outputs = 2;
    bool editor = true;
    int live_clip_removals = 0;
    int live_clip_raises = 0;
    std::vector<kvn_clip*> placed_clips;
    std::vector<std::int32_t> placed_indexes;
    // What placing answers, and the active track's selected layer.
    kvn_wptr<kvn_layer> placed_layer;
    kvn_wptr<kvn_layer> selected;
    std::set<kvn_widget*> active_track_layers;
    int effect_detaches = 0;
    int effect_drops = 0;
    std::vector<std::string> removed_sync_keys;
};

class clip_test : public ::testing::Test {
protected:
    void SetUp() override {
        forget_logged_once_texts();
        cfg = std::make_unique<kvn_test::scratch_config>();
        services.store = &**cfg;
        kvn_shell::set_engine_time(1000.0);
        fade_random().set_seed(7);
        registry = std::make_unique<kvn_widgetregistry>();
        shift_installed.emplace(shift_key);
        clip = make_clip();
    }
    void TearDown() override {
        destroy_clips();
        registry.reset();
        shift_installed.reset();
    }

    // A fresh clip (for each row of a table) with a media of frames x
    // duration; the clip before lets go of its media.
    clip_fake_media& give_media(unsigned frames = 100, float duration = 40.0f, int kind = kvn_media_kind::movie) {
        if (media) {
            clip->set_media(nullptr, true);
            clip = make_clip();
        }
        media = std::make_unique<clip_fake_media>(frames, duration, kind);
        clip->set_media(media.get(), true);
        return *media;
    }
    // The clips go with the test: a clip left alive would keep the previews'
    // shared framebuffer for the tests after it. A test whose services die
    // before the fixture's end calls it itself.
    void destroy_clips() {
        for (kvn_wptr<kvn_clip>& made : made_clips) made.destroy_target();
        made_clips.clear();
        clip = nullptr;
    }
    // A new clip (held by the registry) with the services in use.
    kvn_clip* make_clip() {
        auto* made = new kvn_clip(*services_in_use);
        made_clips.emplace_back(made);
        return made;
    }
    // Moves the engine clock on and runs one frame.
    void frame_after(double ms) {
        kvn_shell::set_engine_time(kvn_shell::engine_time() + ms);
        clip->update_play_position();
    }

    std::unique_ptr<kvn_test::scratch_config> cfg;
    std::vector<kvn_wptr<kvn_clip>> made_clips;
    std::unique_ptr<kvn_widgetregistry> registry;
    kvn_fake_shift_key shift_key;
    std::optional<kvn_scoped_install<kvn_shift_key_reader>> shift_installed;
    clip_fake_services services;
    // What make_clip hands to the clips it makes.
    kvn_clip_services* services_in_use = &services;
    std::unique_ptr<clip_fake_media> media;
    kvn_clip* clip = nullptr;
};

}  // namespace kvn_test
