// Clip rendering under Xvfb: the system effect fixture (GL window, texture
// pool, a clip of the clip tests' registry) with a recording effect
// renderer installed in place of the real one, and a media whose shaders
// the test chooses.
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <set>
#include <utility>
#include <vector>

#include "clips/kvn_effect_renderer.h"
#include "foundation/system/kvn_shell_state.h"
#include "render/kvn_sysfx_fixture.h"
#include "widgets/kvn_widget.h"

namespace kvn_cliprender_test {

// A widget that keeps the last value set on it.
class value_widget : public kvn_widget {
public:
    int get_type_id() const override { return 0; }
    void setValue(float v) override { value = v; }
    float get_value() const override { return value; }
    // Stays at -1 until setValue is called, so a test can tell an untouched widget from one set to
    // 0.
    float value = -1.0f;
};

// Records every pass and answers a new made-up texture name for each (1001,
// 1002, ...), or what answers holds for the effect.
class recording_renderer : public kvn_effect_renderer {
public:
    // The owner is the plain pointer behind the handle at the time of the call, meant for
    // comparing and not for later use. Keeping the answer beside the input lets a test check that
    // one pass was fed with the result of the one before.
    struct pass {
        kvn_cached_media* media;
        unsigned input;
        wxString name;
        kvn_widget* owner;
        double width;
        double height;
        int answer;
    };

    int renderWithFx(kvn_cached_media* media, unsigned input_texture, const wxString& name,
                     const kvn_wptr<kvn_widget>& owner, double width, double height) override {
        const auto fixed = answers.find(name);
        // The size is read before the pass is added, so the first pass answers 1001. A pass with a
        // fixed answer still counts: if the first one is fixed, the second answers 1002.
        const int answer = fixed != answers.end() ? fixed->second : 1001 + static_cast<int>(passes.size());
        passes.push_back({media, input_texture, name, owner.target(), width, height, answer});
        return answer;
    }
    bool has_multiple_passes(const wxString& name) override { return multi_pass.count(name) > 0; }
    int get_parameter_count(const wxString& name) override {
        // The count is the highest index plus one, not the number of entries: indices 0 and 2 give
        // 3, and asking for index 1 then yields an empty handle. An effect without entries has 0.
        int count = 0;
        for (const auto& [key, widget] : parameters)
            if (key.first == name) count = std::max(count, key.second + 1);
        return count;
    }
    kvn_wptr<kvn_widget> get_parameter_widgets(const wxString& name, const kvn_wptr<kvn_widget>& /*owner*/,
                                               int index) override {
        const auto found = parameters.find({name, index});
        return found != parameters.end() ? kvn_wptr<kvn_widget>(found->second) : kvn_wptr<kvn_widget>();
    }
    kvn_wptr<kvn_widget> get_colour_widget(const wxString& name, const kvn_wptr<kvn_widget>& /*owner*/,
                                           int index) override {
        const auto found = colours.find({name, index});
        return found != colours.end() ? kvn_wptr<kvn_widget>(found->second) : kvn_wptr<kvn_widget>();
    }
    void detach_owner(const kvn_wptr<kvn_widget>& /*owner*/) override {}
    void drop_owner_parameters(const kvn_wptr<kvn_widget>& /*owner*/) override {}
    std::shared_ptr<wxArrayString> get_effect_names() const override { return names; }

    std::vector<wxString> pass_names() const {
        std::vector<wxString> out;
        for (const pass& p : passes) out.push_back(p.name);
        return out;
    }

    std::vector<pass> passes;
    std::map<wxString, int> answers;
    std::set<wxString> multi_pass;
    // Plain pointers that the renderer does not own; the test keeps the widgets alive for as long
    // as clips may ask for them.
    std::map<std::pair<wxString, int>, kvn_widget*> parameters;
    std::map<std::pair<wxString, int>, kvn_widget*> colours;
    // Built once per renderer and handed out as the same shared list, so a name added by a test
    // shows up in later calls of get_effect_names.
    std::shared_ptr<wxArrayString> names = [] {
        auto list = std::make_shared<wxArrayString>();
        for (const char* name : {"0-No-Effect", "Glow", "Kaleido", "Wave"}) list->Add(name);
        return list;
    }();
};

// A movie-like media with the test's shader answers.
class shader_media : public kvn_test::clip_fake_media {
public:
    shader_media() : clip_fake_media(100, 40.0f) {
        // Assigned in the body because members of a base class cannot stand in the initializer
        // list.
        width = 320;
        height = 180;
    }
    bool supports_slow_motion_shader() const override { return slow_motion; }
    bool needs_conversion_shader() const override { return conversion; }
    wxString get_shader_name() const override { return "sys_media"; }
    wxString get_slow_motion_shader_name() const override { return "sys_media_slow"; }

    // Both flags are read at each call, so a test may change them between two renders.
    bool slow_motion = true;
    bool conversion = true;
};

class cliprender_test : public kvn_sysfx_test::sysfx_test {
protected:
    void SetUp() override {
        sysfx_test::SetUp();
        // A fatal failure in the base SetUp only leaves that function; without this check the rest
        // would run on a half-built world.
        if (HasFatalFailure()) return;
        kvn_shell::reset_frame_counter();
        services.renderer = &fake;
    }
    void TearDown() override {
        // The clip has to let go of the movie while it still exists, and before the base TearDown.
        // The two conditions cover a SetUp that stopped early and a test that never asked for a
        // movie.
        if (clip && movie) clip->set_media(nullptr, true);
        // The renderer is a member of this fixture, so services must not keep pointing to it once
        // the test is over.
        services.renderer = nullptr;
        sysfx_test::TearDown();
    }

    shader_media& give_movie() {
        // The fixture owns the movie, and the returned reference holds until the next call
        // replaces it.
        movie = std::make_unique<shader_media>();
        clip->set_media(movie.get(), true);
        return *movie;
    }

    // Renders in a new frame.
    void render_next_frame() {
        // A test that calls render_effects on the clip directly, without this step, renders again
        // within the same frame.
        kvn_shell::advance_frame_counter();
        clip->render_effects();
    }

    recording_renderer fake;
    std::unique_ptr<shader_media> movie;
};

}  // namespace kvn_cliprender_test
