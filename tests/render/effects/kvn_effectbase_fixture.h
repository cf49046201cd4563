// Effects under Xvfb: a GL window with the texture pool and its shared
// textures, a widget registry, two clips and a master-output-like owner, an
// environment the test sets, a log catcher, and an effect whose records the
// test writes itself beside the GLSL it compiles. One pass draws the unit
// square into a pooled texture through the effect, as the effect manager
// does.
#pragma once
#include <GL/glew.h>
#include <gtest/gtest.h>

#include <wx/log.h>

#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "clips/kvn_clip_fixture.h"
#include "foundation/gl/kvn_gl_identity_matrices_scope.h"
#include "foundation/gl/kvn_gl_limits.h"
#include "foundation/gl/kvn_gl_matrix.h"
#include "foundation/gl/kvn_gl_state.h"
#include "foundation/gldraw/kvn_framebuffer_object.h"
#include "foundation/gldraw/kvn_textured_quad.h"
#include "foundation/glsl/kvn_shader_program_cache.h"
#include "media/textures/kvn_texture_pool.h"
#include "media/textures/kvn_texture_pool_fixture.h"
#include "render/kvn_effect_environment.h"
#include "render/kvn_effectbase.h"
#include "support/kvn_fake_shift_key.h"
#include "support/kvn_scoped_install.h"
#include "support/kvn_scratch_config.h"
#include "support/kvn_solid_pool_texture.h"
#include "support/kvn_test_env.h"
#include "widgets/kvn_button.h"

namespace kvn_effectbase_test {

using kvn_test::rgba;
using kvn_texture_pool_test::bytes;

// A movie-like media whose frame i is the test's texture i (0 past the
// end: not ready); it records the frames and offsets asked for, and throws
// while throwing is set.
class texture_media : public kvn_test::clip_fake_media {
public:
    texture_media(std::vector<GLuint> frame_textures, int frame_width, int frame_height)
        : clip_fake_media(static_cast<unsigned>(frame_textures.size()), 40.0f), textures(std::move(frame_textures)) {
        width = frame_width;
        height = frame_height;
    }
    void loadFrameIntoTexture(unsigned& frame, clip_ref /*clip*/, int offset) override {
        asked.emplace_back(frame, offset);
        if (throwing) throw std::runtime_error("frame decoder gone");
        frame = frame < textures.size() ? textures[frame] : 0;
    }

    std::vector<GLuint> textures;
    std::vector<std::pair<unsigned, int>> asked;
    bool throwing = false;
};

// The render size, the master output's textures by delay and its
// luminance, as the test sets them.
class test_environment : public kvn_effect_environment {
public:
    std::pair<int, int> render_size() override { return size; }
    GLuint output_texture_delayed(int delay) override {
        const auto found = outputs.find(delay);
        return found == outputs.end() ? 0 : found->second;
    }
    float output_luminance_average() override { return luminance; }

    std::pair<int, int> size{16, 8};
    std::map<int, GLuint> outputs;
    float luminance = 0.5f;
};

// An owner of the master output's kind.
class master_owner : public kvn_button {
public:
    int get_type_id() const override { return 8; }
};

// An effect of one fragment text (GLSL 1.30, gl_TexCoord[0] carries the
// quad's coordinates) whose records the test adds as the grammar would.
class test_effect : public kvn_effectbase {
public:
    test_effect(const wxString& name, std::string fragment_text, kvn_effect_environment* environment)
        : kvn_effectbase(name, "", environment), fragment(std::move(fragment_text)) {}

    bool load() override {
        shader_stage_set stages;
        stages.source[0] =
            "#version 130\n"
            "void main() {\n"
            "    gl_TexCoord[0] = gl_MultiTexCoord0;\n"
            "    gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex;\n"
            "}\n";
        stages.source[1] = fragment;
        return compileProgram(effect_name, stages);
    }

    void add_texture(const wxString& name, int number = 0, kvn_cached_media* media = nullptr) {
        t_kvn_effect_texture record;
        record.uniform_name = name;
        record.number = number;
        record.media = media;
        textures.push_back(record);
        if (!media) frame_textures.push_back(record);
    }
    void add_accumulation(int number) {
        add_texture(wxString::Format("kvn_accum_buffer_%d_kvn", number), number);
        if (draw_buffers.empty()) draw_buffers.push_back(GL_COLOR_ATTACHMENT0);
        draw_buffers.push_back(GL_COLOR_ATTACHMENT1 + static_cast<unsigned>(number));
    }
    void add_slider(const wxString& name, const wxString& label, double minimum, double maximum, double position) {
        parameters.push_back({name, label, t_kvn_effect_parameter::slider_kind, {minimum, maximum, position, 0.0}});
    }
    void add_colour(const wxString& name, const wxString& label, std::array<double, 4> colour) {
        parameters.push_back({name, label, t_kvn_effect_parameter::colour_picker_kind, colour});
    }
    void add_builtin(const wxString& name, int builtin) { builtins.push_back({name, builtin}); }

    std::vector<t_kvn_effect_texture>& texture_records() { return textures; }

private:
    std::string fragment;
};

class effectbase_test : public kvn_texture_pool_test::pool_test {
protected:
    void SetUp() override {
        pool_test::SetUp();
        if (HasFatalFailure()) return;
        // This test's window has a context of its own: no program of an
        // earlier context may be handed out here.
        shader_program_cache().clear();
        forget_logged_once_texts();
        create_shared_textures();
        glEnableClientState(GL_VERTEX_ARRAY);
        kvn_shell::set_engine_time(1000.0);
        kvn_shell::reset_frame_counter();
        cfg = std::make_unique<kvn_test::scratch_config>();
        registry = std::make_unique<kvn_widgetregistry>();
        shift_installed.emplace(shift_key);
        clip_a = new kvn_clip(services);
        clip_b = new kvn_clip(services);
        master = new master_owner();
        framebuffer = std::make_unique<FramebufferObject>();
    }
    void TearDown() override {
        if (effect) {
            effect->drop_owner_parameters(owner(clip_a));
            effect->drop_owner_parameters(owner(clip_b));
            effect->drop_owner_parameters(owner(master));
        }
        effect.reset();
        framebuffer.reset();
        for (kvn_clip* clip : {clip_a, clip_b}) {
            clip->set_media(nullptr, true);
            kvn_wptr<kvn_clip>(clip).destroy_target();
        }
        kvn_wptr<kvn_widget>(master).destroy_target();
        registry.reset();
        shift_installed.reset();
        cfg.reset();
        pool_test::TearDown();
    }

    static kvn_wptr<kvn_widget> owner(kvn_widget* widget) { return kvn_wptr<kvn_widget>(widget); }

    // How many log lines hold text.
    int logged(const std::string& text) const {
        int count = 0;
        for (const kvn_test::log_record& record : log.records())
            count += record.text.find(text) != std::string::npos ? 1 : 0;
        return count;
    }

    // A new effect of the fragment text, not yet loaded.
    test_effect& make_effect(const std::string& fragment, const wxString& name = "Tester") {
        effect = std::make_unique<test_effect>(name, fragment, &environment);
        return *effect;
    }

    // Gives the clip a media with these frames at the frame position.
    texture_media& show_frames(kvn_clip* clip, std::vector<GLuint> frames, int width, int height,
                               float frame_position = 0.0f) {
        media.push_back(std::make_unique<texture_media>(std::move(frames), width, height));
        clip->set_media(media.back().get(), true);
        clip->seek(static_cast<double>(frame_position) / media.back()->get_frame_count());
        return *media.back();
    }

    // One pass of the effect for the owner into a width x height texture:
    // the texture, or 0 when binding refused the pass.
    GLuint pass(kvn_cached_media* frames, GLuint input, kvn_widget* for_owner, int width = 4, int height = 4) {
        const GLuint out =
            acquire_pooled_texture(width, height, kvn_texture_usage::kept, kvn_texture_kind::uncompressed, GL_RGBA8);
        framebuffer->bind();
        framebuffer->attach_texture(GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, out, 0, 0);
        glDrawBuffer(GL_COLOR_ATTACHMENT0);
        set_viewport_int(0, 0, width, height);
        glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        bool bound = false;
        {
            const gl_identity_matrices_scope matrices;
            matrix_mode_projection();
            set_ortho(0.0f, 1.0f, 0.0f, 1.0f, -1.0f, 1.0f);
            matrix_mode_modelview();
            bound = effect->bind_uniforms(frames, input, owner(for_owner), {width, height});
            if (bound) {
                const kvn_rect unit_square(0.0f, 0.0f, 1.0f, 1.0f);
                draw_multitextured_quad(static_cast<int>(effect->get_texture_sizes().size()), unit_square, unit_square);
            }
            effect->unbind();
        }
        for (int attachment = 1; attachment < get_max_draw_buffers(); ++attachment)
            framebuffer->attach_texture(GL_COLOR_ATTACHMENT0 + static_cast<GLenum>(attachment), GL_TEXTURE_2D, 0, 0, 0);
        framebuffer->unbind();
        return bound ? out : 0;
    }

    static GLuint solid_texture(int width, int height, rgba colour) {
        return kvn_test::solid_pool_texture(width, height, colour);
    }

    static rgba centre_of(GLuint texture, int width = 4, int height = 4) {
        return kvn_test::pixel_at(kvn_test::read_texture(texture, width, height), width, width / 2, height / 2);
    }

    // The programs the last effect writes to disk at its end stay in this
    // home: no later test in another context (or none) restores them.
    kvn_test::temp_home home;
    kvn_test::log_recorder log;
    std::unique_ptr<kvn_test::scratch_config> cfg;
    std::unique_ptr<kvn_widgetregistry> registry;
    kvn_fake_shift_key shift_key;
    std::optional<kvn_scoped_install<kvn_shift_key_reader>> shift_installed;
    kvn_test::clip_fake_services services;
    std::vector<std::unique_ptr<texture_media>> media;
    kvn_clip* clip_a = nullptr;
    kvn_clip* clip_b = nullptr;
    master_owner* master = nullptr;
    test_environment environment;
    std::unique_ptr<FramebufferObject> framebuffer;
    std::unique_ptr<test_effect> effect;
};

// The start of every fragment text.
inline const std::string fragment_head = "#version 130\n";

}  // namespace kvn_effectbase_test
