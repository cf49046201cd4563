// Track tests: a GL window with the texture pool (the preview fixture's), a widget registry, the
// configuration store, snippet files of the test's own in a scoped working
// folder, clips that show a fixed texture, services and a patch that record
// what the tracks ask of them, and a track manager built on demand with a
// chosen number of tracks and layers.
#pragma once
#include <GL/glew.h>
#include <gtest/gtest.h>
#include <tinyxml.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "clips/kvn_clip.h"
#include "clips/kvn_clip_fixture.h"
#include "clips/kvn_preview_fixture.h"
#include "clips/layers/kvn_layer.h"
#include "clips/layers/kvn_layer_track.h"
#include "clips/layers/kvn_layermanager.h"
#include "clips/tracks/kvn_track.h"
#include "clips/tracks/kvn_track_patch.h"
#include "clips/tracks/kvn_track_services.h"
#include "clips/tracks/kvn_trackmanager.h"
#include "foundation/config/kvn_config.h"
#include "foundation/config/kvn_settings.h"
#include "foundation/report/kvn_report.h"
#include "media/textures/kvn_texture_pool.h"
#include "support/kvn_fake_shift_key.h"
#include "support/kvn_fake_track_services.h"
#include "support/kvn_scoped_install.h"
#include "support/kvn_scratch_config.h"
#include "support/kvn_test_env.h"
#include "support/kvn_test_working_folder.h"
#include "widgets/addresses/kvn_widgetregistry.h"
#include "widgets/events/kvn_modifier_keys.h"
#include "widgets/kvn_app_context.h"
#include "widgets/kvn_main_frame_scope.h"
#include "widgets/kvn_main_layout_host.h"
#include "widgets/kvn_status_host_fake.h"

namespace kvn_track_test {

// The snippets the tests use: three wipes ("fade": the fader scales the
// colour; "wipeleft" and "wiperight" show the picture unchanged) and two
// layer modes (a plain alpha-over and an additive one).
inline const char* const test_wipe_modes =
    "//--fade\n"
    "// the fader scales the picture\n"
    "vec2 coord_fade(float opacity, vec2 coordinate) { return coordinate; }\n"
    "vec4 color_fade(float opacity, vec2 coordinate, vec4 colour) { return vec4(opacity); }\n"
    "//--wipeleft\n"
    "vec2 coord_wipeleft(float opacity, vec2 coordinate) { return coordinate; }\n"
    "vec4 color_wipeleft(float opacity, vec2 coordinate, vec4 colour) { return vec4(1.0); }\n"
    "//--wiperight\n"
    "vec2 coord_wiperight(float opacity, vec2 coordinate) { return coordinate; }\n"
    "vec4 color_wiperight(float opacity, vec2 coordinate, vec4 colour) { return vec4(1.0); }\n";
inline const char* const test_layer_modes =
    "layer modes\n"
    "BUFCOL = mix(BUFCOL, vec4(LAYCOL.rgb, 1.0), LAYCOL.a * OPACITY);//normal\n"
    "BUFCOL = BUFCOL + vec4(LAYCOL.rgb * OPACITY, 0.0);//add\n";

// A clip whose output is a given texture.
class textured_clip : public kvn_clip {
public:
    using kvn_clip::kvn_clip;
    void show(GLuint texture) { output_texture = texture; }
};

// Services that count what the tracks ask of the program.
struct recording_services : kvn_test::default_track_services {
    void request_state_update() override { ++state_updates; }
    void request_composition_rebuild() override { ++rebuilds; }
    void set_current_patch(const kvn_wptr<kvn_track_patch>& patch) override { current_patch = patch.target(); }
    int state_updates = 0;
    int rebuilds = 0;
    kvn_track_patch* current_patch = nullptr;
};

// A patch holding its element in memory, with a preview texture.
class fake_patch : public kvn_track_patch {
public:
    fake_patch() : element("KovantaPatch_V2_0") {}
    int get_type_id() const override { return 9; }
    std::unique_ptr<TiXmlElement> get_xml_copy() const override { return std::make_unique<TiXmlElement>(element); }
    void set_xml(const TiXmlElement& child) override { element.InsertEndChild(child); }
    wxString get_fade_in_mode() const override { return fade_in_mode; }
    void set_fade_in_mode(const wxString& text) override { fade_in_mode = text; }
    bool get_force_use_patch_fade_mode() const override { return force_fade_mode; }
    int get_fade_in_time() const override { return fade_in_time; }
    bool is_keep_running() const override { return keep_running; }
    void add_layer(const kvn_wptr<kvn_layer>&) override {}
    void add_clip(const kvn_wptr<kvn_clip>&) override {}
    GLuint get_patch_preview_texture() override { return preview; }
    int get_patch_preview_width() const override { return 64; }
    int get_patch_preview_height() const override { return 16; }

    // Appends n "Track" children, each with a "tag" attribute of its number.
    void add_tracks(int n) {
        for (int i = 0; i < n; ++i) {
            TiXmlElement track("Track");
            track.SetAttribute("tag", i);
            element.InsertEndChild(track);
        }
    }

    TiXmlElement element;
    wxString fade_in_mode = "fade";
    bool force_fade_mode = false;
    int fade_in_time = 0;
    bool keep_running = false;
    GLuint preview = 0;
};

class track_test : public kvn_preview_test::preview_test {
protected:
    void SetUp() override {
        preview_test::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_TRUE(kvn_test::require_gui()) << "needs a display (run under xvfb-run)";
        forget_logged_once_texts();
        frame = std::make_unique<kvn_test::main_frame_scope>();
        cfg = std::make_unique<kvn_test::scratch_config>();
        services.store = &cfg->store();
        clip_services.store = &cfg->store();
        relay.defaults.store = &cfg->store();
        kvn_shell::set_engine_time(1000.0);
        make_registry();
        relay.to = &services;
        shift_installed.emplace(shift_key);
        host_installed.emplace(host);
        // As the program hands them: the layers' render size and active track.
        render_size = {32, 32};
        relay.tracks = &manager;
        folder =
            std::filesystem::temp_directory_path() / ("kvn_tracks_" + std::to_string(::getpid()) + "_" +
                                                      ::testing::UnitTest::GetInstance()->current_test_info()->name());
        write_snippets(test_wipe_modes, test_layer_modes);
        cwd = std::make_unique<kvn_test::scoped_cwd>(folder);
        configure(2, 8);
    }
    void TearDown() override {
        manager.reset();
        clips.clear();
        media.clear();
        cwd.reset();
        std::filesystem::remove_all(folder);
        relay.tracks = nullptr;
        host_installed.reset();
        drop_registry();
        shift_installed.reset();
        (*cfg)->set(kvn_settings::io_translate_active_to_fixture_mode, false);
        (*cfg)->set(kvn_settings::windows_misc_crossfadeonstart, true);
        services.store = clip_services.store = relay.defaults.store = nullptr;
        cfg.reset();
        frame.reset();
        preview_test::TearDown();
    }

    void write_snippets(const std::string& wipes, const std::string& layers) {
        std::filesystem::create_directories(folder / "layer-wipe-track");
        kvn_test::write_file(folder / "layer-wipe-track" / "wipemodes.txt", wipes);
        kvn_test::write_file(folder / "layer-wipe-track" / "layermodes.txt", layers);
    }

    // The shipped wipe and layer modes in place of the test's own.
    void use_shipped_snippets() {
        const char* resources = std::getenv("KVN_TEST_RESOURCES");
        ASSERT_NE(resources, nullptr);
        for (const char* name : {"wipemodes.txt", "layermodes.txt"}) {
            std::filesystem::copy_file(std::filesystem::path(resources) / "layer-wipe-track" / name,
                                       folder / "layer-wipe-track" / name,
                                       std::filesystem::copy_options::overwrite_existing);
        }
    }

    void configure(int tracks, int layers, bool crossfade = true, bool fixture = false) {
        (*cfg)->set(kvn_settings::windows_misc_track_count, tracks);
        (*cfg)->set(kvn_settings::windows_misc_layer_count, layers);
        (*cfg)->set(kvn_settings::windows_misc_crossfadeonstart, crossfade);
        (*cfg)->set(kvn_settings::io_translate_active_to_fixture_mode, fixture);
        kvn_layermanager::forget_layer_count();
    }
    kvn_trackmanager& make_manager() {
        manager = std::make_unique<kvn_trackmanager>(relay);
        return *manager;
    }
    void set_fixture_mode(bool on) { (*cfg)->set(kvn_settings::io_translate_active_to_fixture_mode, on); }

    kvn_track& track(unsigned i) { return *manager->get_track(i); }

    // A clip showing texture (0: no picture of its own).
    kvn_wptr<kvn_clip> make_clip(GLuint texture = 0) {
        media.push_back(std::make_unique<kvn_test::clip_fake_media>(100, 40.0f));
        auto* clip = new textured_clip(clip_services);
        clips.push_back(std::unique_ptr<textured_clip>(clip));
        clip->set_media(media.back().get(), true);
        clip->show(texture);
        return kvn_wptr<kvn_clip>(clip);
    }

    // Makes and takes down the test's widget registry; a derived fixture
    // whose registry belongs to an object under test has that one made
    // instead, at the same points.
    virtual void make_registry() { registry = std::make_unique<kvn_widgetregistry>(); }
    virtual void drop_registry() { registry.reset(); }
    // Runs the per-frame pass (queued removals, track updates) of the
    // registry in use.
    void next_frame() { kvn_app_context::current().registry()->frame_update(); }

    std::filesystem::path folder;
    std::unique_ptr<kvn_test::scoped_cwd> cwd;
    std::unique_ptr<kvn_test::main_frame_scope> frame;
    // The tracks' store is the process's shared one: the sets, preload clips
    // and OSC objects that tests build on this fixture read that one.
    std::unique_ptr<kvn_test::scratch_config> cfg;
    std::unique_ptr<kvn_widgetregistry> registry;
    kvn_test::clip_fake_services clip_services;
    recording_services services;
    // What the track manager is made with; it hands requests to services
    // unless a test points it elsewhere.
    kvn_test::relay_track_services relay;
    kvn_test::status_host host;
    kvn_fake_shift_key shift_key;
    std::optional<kvn_scoped_install<kvn_main_layout_host>> host_installed;
    std::optional<kvn_scoped_install<kvn_shift_key_reader>> shift_installed;
    std::pair<int, int>& render_size = relay.size;
    std::vector<std::unique_ptr<kvn_test::clip_fake_media>> media;
    std::vector<std::unique_ptr<textured_clip>> clips;
    std::unique_ptr<kvn_trackmanager> manager;
};

}  // namespace kvn_track_test
