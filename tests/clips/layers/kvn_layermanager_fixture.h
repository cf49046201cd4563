// Layer manager tests with real tracks: a GL window (the first track reads
// the layer count with the context current), a widget registry, a track
// manager of two tracks with eight slots each, the layer manager, clips to
// put on the tracks and track services that count snapshot requests. The
// shipped resources are the working folder, so the tracks read the
// shipped snippet files.
#pragma once
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <utility>
#include <vector>

#include "clips/kvn_clip.h"
#include "clips/layers/kvn_layer.h"
#include "clips/layers/kvn_layermanager.h"
#include "clips/tracks/kvn_track.h"
#include "clips/tracks/kvn_track_services.h"
#include "clips/tracks/kvn_trackmanager.h"
#include "foundation/config/kvn_config.h"
#include "foundation/config/kvn_settings.h"
#include "foundation/system/kvn_shell_state.h"
#include "support/kvn_fake_clip_services.h"
#include "support/kvn_fake_track_services.h"
#include "support/kvn_scratch_config.h"
#include "support/kvn_test_env.h"
#include "support/kvn_test_gl.h"
#include "support/kvn_test_working_folder.h"
#include "widgets/addresses/kvn_widgetregistry.h"
#include "widgets/kvn_main_frame_scope.h"

namespace kvn_layermanager_test {

struct snapshot_counter : kvn_test::default_track_services {
    void request_snapshot() override { ++snapshots; }
    std::pair<int, int> render_size() override { return size; }
    int snapshots = 0;
    std::pair<int, int> size{0, 0};
};

// A widget of a given kind, to hover or drop onto.
class kind_widget : public virtual kvn_widget {
public:
    explicit kind_widget(int kind) : kind(kind) {}
    int get_type_id() const override { return kind; }
    const int kind;
};

// The shipped resources as the working folder for the life of the object.
class in_resources {
public:
    in_resources() : cwd(std::getenv("KVN_TEST_RESOURCES")) {}

private:
    kvn_test::scoped_cwd cwd;
};

// GL, a registry, settings for two tracks of eight slots, the shipped
// resources and the recording track services; clips and widgets of a kind
// that live until tear-down.
class tracks_environment : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(kvn_test::require_gui()) << "needs a display (run under xvfb-run)";
        frame = std::make_unique<kvn_test::main_frame_scope>();
        window = std::make_unique<kvn_test::gl_window>();
        ASSERT_TRUE(window->ok());
        resources = std::make_unique<in_resources>();
        cfg = std::make_unique<kvn_test::scratch_config>();
        services.store = &**cfg;
        clip_services.store = &**cfg;
        (*cfg)->set(kvn_settings::windows_misc_track_count, 2);
        (*cfg)->set(kvn_settings::windows_misc_layer_count, 8);
        (*cfg)->set(kvn_settings::io_translate_active_to_fixture_mode, false);
        kvn_layermanager::forget_layer_count();
        kvn_shell::set_engine_time(1000.0);
        registry = std::make_unique<kvn_widgetregistry>();
    }
    void TearDown() override {
        clips.clear();
        others.clear();
        registry.reset();
        if (cfg) (*cfg)->set(kvn_settings::io_translate_active_to_fixture_mode, false);
        kvn_layermanager::forget_layer_count();
        resources.reset();
        window.reset();
        frame.reset();
    }

    kvn_wptr<kvn_clip> make_clip() {
        clips.push_back(std::make_unique<kvn_clip>(clip_services));
        return kvn_wptr<kvn_clip>(clips.back().get());
    }
    kind_widget& make_widget(int kind) {
        others.push_back(std::make_unique<kind_widget>(kind));
        return *others.back();
    }
    void set_fixture_mode(bool on) { (*cfg)->set(kvn_settings::io_translate_active_to_fixture_mode, on); }

    std::unique_ptr<kvn_test::main_frame_scope> frame;
    std::unique_ptr<kvn_test::gl_window> window;
    std::unique_ptr<in_resources> resources;
    std::unique_ptr<kvn_test::scratch_config> cfg;
    std::unique_ptr<kvn_widgetregistry> registry;
    snapshot_counter services;
    kvn_test::default_clip_services clip_services;
    std::vector<std::unique_ptr<kvn_clip>> clips;
    std::vector<std::unique_ptr<kind_widget>> others;
};

// A track manager and the layer manager of their own; the first track is
// active.
class layermanager_test : public tracks_environment {
protected:
    void SetUp() override {
        tracks_environment::SetUp();
        if (HasFatalFailure()) return;
        tracks = std::make_unique<kvn_trackmanager>(services);
        layers = std::make_unique<kvn_layermanager>(services, *tracks);
        ASSERT_EQ(tracks->track_count(), 2);
        tracks->select_track(0);
    }
    void TearDown() override {
        layers.reset();
        tracks.reset();
        tracks_environment::TearDown();
    }

    // A clip's layer in this slot of the active track.
    kvn_wptr<kvn_layer> place(int slot) { return tracks->place_clip(make_clip(), -33, slot); }
    // Every slot of the track holds a clip's layer (an empty slot cannot
    // be selected outside fixture mode).
    void fill(int track_index) {
        for (int slot = 0; slot < 8; ++slot) tracks->place_clip(make_clip(), track_index, slot);
    }
    kvn_track& track(unsigned index) { return *tracks->get_track(index); }

    std::unique_ptr<kvn_trackmanager> tracks;
    std::unique_ptr<kvn_layermanager> layers;
};

}  // namespace kvn_layermanager_test
