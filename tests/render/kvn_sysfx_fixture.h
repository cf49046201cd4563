// The effect manager on the system effects under Xvfb: a GL window with the
// texture pool and its shared textures, the manager on the packs the build
// made, a
// clip (with the clip tests' registry, configuration and services) whose
// media hands out textures the test made, and a log catcher.
#pragma once
#include <GL/glew.h>
#include <gtest/gtest.h>

#include <wx/log.h>

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "clips/kvn_clip_fixture.h"
#include "foundation/desktop/kvn_toolkit_dialogs.h"
#include "foundation/glsl/kvn_shader_program_cache.h"
#include "media/textures/kvn_texture_pool.h"
#include "media/textures/kvn_texture_pool_fixture.h"
#include "render/kvn_effectmanager.h"
#include "support/kvn_fake_shift_key.h"
#include "support/kvn_fixed_effect_environment.h"
#include "support/kvn_scoped_install.h"
#include "support/kvn_scratch_config.h"

namespace kvn_sysfx_test {

using kvn_test::rgba;
using kvn_texture_pool_test::bytes;

// A movie-like media whose frame i is the test's texture i (0 past the end:
// not ready); it records the frames and offsets asked for.
class texture_media : public kvn_test::clip_fake_media {
public:
    texture_media(std::vector<GLuint> frame_textures, int frame_width, int frame_height,
                  int kind = kvn_media_kind::movie)
        : clip_fake_media(static_cast<unsigned>(frame_textures.size()), 40.0f, kind),
          textures(std::move(frame_textures)) {
        width = frame_width;
        height = frame_height;
    }
    void loadFrameIntoTexture(unsigned& frame, clip_ref /*clip*/, int offset) override {
        asked.emplace_back(frame, offset);
        frame = frame < textures.size() ? textures[frame] : 0;
    }

    std::vector<GLuint> textures;
    std::vector<std::pair<unsigned, int>> asked;
};

class log_catcher : public wxLog {
public:
    std::vector<std::string> lines;

protected:
    void DoLogRecord(wxLogLevel /*level*/, const wxString& text, const wxLogRecordInfo& /*info*/) override {
        lines.push_back(text.utf8_string());
    }
};

class sysfx_test : public kvn_texture_pool_test::pool_test {
protected:
    void SetUp() override {
        pool_test::SetUp();
        if (HasFatalFailure()) return;
        // This test's window has a context of its own: no program of an
        // earlier context may be handed out here.
        shader_program_cache().clear();
        forget_logged_once_texts();
        previous_log = wxLog::SetActiveTarget(&log);
        create_shared_textures();
        glEnableClientState(GL_VERTEX_ARRAY);
        cfg = std::make_unique<kvn_test::scratch_config>();
        services.store = &**cfg;
        registry = std::make_unique<kvn_widgetregistry>();
        shift_installed.emplace(shift_key);
        clip = new kvn_clip(services);
        renderer = std::make_unique<kvn_effectmanager>(KVN_TEST_EFFECTS_FOLDER, render_size, dialogs, **cfg);
    }
    void TearDown() override {
        if (clip) clip->set_media(nullptr, true);
        if (renderer && clip) renderer->drop_owner_parameters(kvn_wptr<kvn_widget>(clip));
        renderer.reset();
        // The clip goes with the test: a clip left alive would keep the
        // previews' shared framebuffer for the tests after it.
        if (clip) kvn_wptr<kvn_clip>(clip).destroy_target();
        clip = nullptr;
        registry.reset();
        shift_installed.reset();
        wxLog::SetActiveTarget(previous_log);
        pool_test::TearDown();
    }

    // Gives the clip a media with these frames and moves it to the frame
    // position (a fraction of a frame included).
    texture_media& show_frames(std::vector<GLuint> frames, int width, int height, float frame_position = 0.0f,
                               int kind = kvn_media_kind::movie) {
        media = std::make_unique<texture_media>(std::move(frames), width, height, kind);
        clip->set_media(media.get(), true);
        clip->seek(static_cast<double>(frame_position) / media->get_frame_count());
        return *media;
    }

    int render(const wxString& name, double width = 0.0, double height = 0.0, GLuint input = 0) {
        return renderer->renderWithFx(media.get(), input, name, kvn_wptr<kvn_widget>(clip), width, height);
    }

    // A texture as the stream textures hold frames: 4-byte pixels in B, G,
    // R, A byte order uploaded as GL_BGRA, first bytes in the first row.
    static GLuint frame_texture(int width, int rows, const bytes& pixels) {
        const GLuint texture =
            acquire_pooled_texture(width, rows, kvn_texture_usage::kept, kvn_texture_kind::uncompressed, GL_BGRA);
        glBindTexture(GL_TEXTURE_2D, texture);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, width, rows, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, pixels.data());
        glBindTexture(GL_TEXTURE_2D, 0);
        return texture;
    }

    // A packed frame of one colour.
    static GLuint solid_bgra_frame(int width, int height, rgba colour) {
        bytes pixels;
        for (int i = 0; i < width * height; ++i)
            for (int channel : {2, 1, 0, 3}) pixels.push_back(static_cast<unsigned char>(colour[channel]));
        return frame_texture(width, height, pixels);
    }

    // The largest difference of any channel between two RGBA pictures.
    static int largest_difference(const bytes& got, const bytes& expected) {
        int largest = 0;
        for (std::size_t i = 0; i < got.size() && i < expected.size(); ++i)
            largest = std::max(largest, std::abs(int(got[i]) - int(expected[i])));
        return largest;
    }

    static rgba colour_of(GLuint texture, int width, int height, int x, int y) {
        return kvn_test::pixel_at(kvn_test::read_texture(texture, width, height), width, x, y);
    }

    log_catcher log;
    wxLog* previous_log = nullptr;
    std::unique_ptr<kvn_test::scratch_config> cfg;
    std::unique_ptr<kvn_widgetregistry> registry;
    kvn_fake_shift_key shift_key;
    std::optional<kvn_scoped_install<kvn_shift_key_reader>> shift_installed;
    kvn_test::clip_fake_services services;
    std::unique_ptr<texture_media> media;
    kvn_clip* clip = nullptr;
    kvn_test::fixed_effect_environment render_size;
    kvn_toolkit_dialogs dialogs;
    std::unique_ptr<kvn_effectmanager> renderer;
};

}  // namespace kvn_sysfx_test
