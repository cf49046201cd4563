// Master output tests: the tracks' fixture with the shipped wipe and layer
// modes, tracks showing solid colours, a master output built after the
// track manager, an effect renderer and an output sink that record what
// the master output asks of them, and a log capture.
#pragma once
#include <GL/glew.h>
#include <gtest/gtest.h>

#include <wx/log.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "clips/kvn_effect_library.h"
#include "clips/kvn_effect_renderer.h"
#include "clips/tracks/kvn_track_fixture.h"
#include "render/kvn_output_sink.h"
#include "render/kvn_render.h"
#include "render/kvn_render_services.h"
#include "support/kvn_scratch_config.h"
#include "widgetkinds/kvn_colorpicker.h"
#include "widgets/kvn_app_context.h"

namespace kvn_master_output_test {

using output_rgba = kvn_test::rgba;

inline ::testing::AssertionResult near(const output_rgba& got, const output_rgba& want, int tolerance = 3) {
    return kvn_test::near_rgba(got, want, tolerance);
}

// Track services that pass rebuild requests on to the test's master output.
struct forwarding_services : kvn_track_test::recording_services {
    void request_composition_rebuild() override {
        ++rebuilds;
        if (render && *render) (*render)->request_recompile();
    }
    const std::unique_ptr<kvn_render>* render = nullptr;
};

// The program around the master output: no capture menu, and a keystone
// mapping and a camera memory only where a test gives them, the test's
// settings store and the widget registry the test made (it enters the
// context's slot).
struct fake_render_services : kvn_render_services {
    kvn_effect_renderer* effect_renderer() override { return effects; }
    kvn_effect_library* effect_library() override { return library; }
    bool is_record_before_keystone() override { return record_before_keystone; }
    bool render_keystone_output(GLuint target) override {
        if (!keystone) return false;
        keystone(target);
        return true;
    }
    void open_virtual_camera_memory(kvn_camera_frame_sink& sink) override {
        frames = &sink;
        if (open_camera) open_camera();
    }
    void set_capture_menu_state(bool recording) override { menu_recording = recording; }
    bool is_realtime_clock() override { return realtime; }
    std::pair<int, int> render_size() override { return size ? *size : std::pair<int, int>{0, 0}; }
    kvn_audio_output_devices* audio_output() override { return audio; }
    kvn_config& config() override { return store ? *store : *own_store; }
    kvn_widgetregistry* registry() override { return kvn_app_context::current().registry(); }
    kvn_config* store = nullptr;
    kvn_test::scratch_config own_store;
    // The test's audio output (none unless a test gives it).
    kvn_audio_output_devices* audio = nullptr;
    // The test's render size (none: 0 x 0).
    const std::pair<int, int>* size = nullptr;
    std::function<void(GLuint)> keystone;
    std::function<void()> open_camera;
    kvn_effect_renderer* effects = nullptr;
    // Where the final effect's values are stored (none unless a test gives
    // one).
    kvn_effect_library* library = nullptr;
    // The capture menu's "Record before keystone".
    bool record_before_keystone = true;
    // The capture menu's state and its "Record in fixed frame times" (not
    // checked: real time).
    std::optional<bool> menu_recording;
    bool realtime = true;
    // Where the master output hands the camera's frames.
    kvn_camera_frame_sink* frames = nullptr;
};

// An effect renderer with the effect "fx" whose pass answers `answer`.
struct fake_effects : kvn_effect_renderer {
    int renderWithFx(kvn_cached_media*, unsigned input, const wxString& name, const kvn_wptr<kvn_widget>&, double,
                     double) override {
        ++passes;
        last_input = input;
        last_name = name;
        return answer;
    }
    bool has_multiple_passes(const wxString&) override { return false; }
    int get_parameter_count(const wxString& name) override {
        return name == "fx" ? static_cast<int>(parameters.size()) : 0;
    }
    kvn_wptr<kvn_widget> get_parameter_widgets(const wxString& name, const kvn_wptr<kvn_widget>&, int index) override {
        if (name != "fx" || index < 0 || index >= static_cast<int>(parameters.size())) return {};
        return kvn_wptr<kvn_widget>(parameters[static_cast<std::size_t>(index)].get());
    }
    kvn_wptr<kvn_widget> get_colour_widget(const wxString& name, const kvn_wptr<kvn_widget>&, int index) override {
        return name == "fx" && index == 0 ? kvn_wptr<kvn_widget>(colour.get()) : kvn_wptr<kvn_widget>();
    }
    void detach_owner(const kvn_wptr<kvn_widget>&) override {}
    void drop_owner_parameters(const kvn_wptr<kvn_widget>&) override { ++dropped; }
    std::shared_ptr<wxArrayString> get_effect_names() const override { return names; }

    std::shared_ptr<wxArrayString> names = std::make_shared<wxArrayString>();
    std::vector<std::unique_ptr<kvn_slider>> parameters;
    // The effect's one colour picker (none unless the test makes it).
    std::unique_ptr<kvn_colorpicker> colour;
    int answer = kvn_effect_renderer::not_applied;
    int passes = 0;
    unsigned last_input = 0;
    wxString last_name;
    int dropped = 0;
};

// A clip that keeps showing its texture: its effect pass only counts.
class still_clip : public kvn_track_test::textured_clip {
public:
    using kvn_track_test::textured_clip::textured_clip;
    void render_effects() override { ++effect_passes; }
    int effect_passes = 0;
};

struct recording_sink : kvn_output_sink {
    void send_frame(const kvn_output_frame& frame) override { frames.push_back(frame); }
    std::vector<kvn_output_frame> frames;
};

// Collects the log's texts.
class log_capture : public wxLog {
public:
    log_capture() : previous(wxLog::SetActiveTarget(this)) {}
    ~log_capture() override { wxLog::SetActiveTarget(previous); }
    log_capture(const log_capture&) = delete;
    log_capture& operator=(const log_capture&) = delete;
    int count(const std::string& part) const {
        int n = 0;
        for (const std::string& line : lines) n += line.find(part) != std::string::npos ? 1 : 0;
        return n;
    }
    std::vector<std::string> lines;

protected:
    void DoLogTextAtLevel(wxLogLevel, const wxString& text) override { lines.push_back(text.ToStdString()); }

private:
    wxLog* previous;
};

class master_output_test : public kvn_track_test::track_test {
protected:
    void SetUp() override {
        track_test::SetUp();
        if (HasFatalFailure()) return;
        use_shipped_snippets();
        if (HasFatalFailure()) return;
        relay.to = &forwarding;
        forwarding.render = &render;
        render_services.size = &render_size;
        render_services.store = &cfg->store();
        glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    }
    void TearDown() override {
        render.reset();
        use_effects(nullptr);
        manager.reset();
        for (GLuint t : textures) glDeleteTextures(1, &t);
        track_test::TearDown();
    }

    // The effect renderer of the master output and the clips.
    void use_effects(kvn_effect_renderer* effects) {
        render_services.effects = effects;
        clip_services.renderer = effects;
    }

    // A track manager of the given tracks (one layer each) and the master output.
    kvn_render& make_render(int tracks, int layers = 1) {
        configure(tracks, layers, false);
        make_manager();
        render = std::make_unique<kvn_render>(render_services, *manager);
        return *render;
    }

    GLuint texture_of(const kvn_preview_test::corners& c) {
        textures.push_back(make_source(c));
        return textures.back();
    }
    GLuint solid(const output_rgba& colour) { return texture_of({colour, colour, colour, colour}); }
    // Shows texture on the track's first slot, filling the output.
    still_clip& show(unsigned index, GLuint texture) {
        media.push_back(std::make_unique<kvn_test::clip_fake_media>(100, 40.0f));
        auto* clip = new still_clip(clip_services);
        clips.push_back(std::unique_ptr<kvn_track_test::textured_clip>(clip));
        clip->set_media(media.back().get(), true);
        clip->show(texture);
        kvn_layer& layer = *track(index).place_clip(kvn_wptr<kvn_clip>(clip), 0);
        layer.AspectMode.set_selection(kvn_layer_scale_mode::fill);
        return *clip;
    }

    // One frame as the program runs it: the master output's draw, then the
    // media cache's per-frame release of one-frame textures.
    void frame() {
        render->draw();
        release_pooled_textures_with_tag(kvn_texture_usage::one_frame);
    }
    kvn_texture_pool_test::bytes output(bool final_output = true) {
        return kvn_test::read_texture(render->get_output_texture(final_output), render_size.first, render_size.second);
    }
    output_rgba output_at(float x, float y, bool final_output = true) {
        const auto [w, h] = render_size;
        return kvn_test::pixel_at(output(final_output), w, static_cast<int>(x * static_cast<float>(w)),
                                  static_cast<int>(y * static_cast<float>(h)));
    }
    output_rgba texture_centre(GLuint texture) {
        const auto [w, h] = render_size;
        return kvn_test::pixel_at(kvn_test::read_texture(texture, w, h), w, w / 2, h / 2);
    }

    forwarding_services forwarding;
    fake_render_services render_services;
    std::unique_ptr<kvn_render> render;
    std::vector<GLuint> textures;
};

}  // namespace kvn_master_output_test
