// Pieces of the skinned and text button tests: a target that records what
// it hears, and a fixture with a GL window (under Xvfb), the skin atlas of
// the program's folder, the overlay text renderer, the main frame and a
// fresh widget registry. The window, atlas and renderer are made once per
// suite; the projection gives 17 layout units across the window (10 pixels
// each).
#pragma once
#include <gtest/gtest.h>

#include <wx/glcanvas.h>

#include <memory>
#include <optional>
#include <set>
#include <utility>
#include <vector>

#include "foundation/gl/kvn_gl_shadow.h"
#include "foundation/gl/kvn_gl_state.h"
#include "foundation/gldraw/kvn_texture_pool.h"
#include "foundation/system/kvn_shell_state.h"
#include "foundation/text/kvn_gltext_renderer.h"
#include "support/kvn_scoped_install.h"
#include "support/kvn_test_env.h"
#include "support/kvn_test_gl.h"
#include "support/kvn_test_pixels.h"
#include "support/kvn_test_working_folder.h"
#include "widgets/kvn_label_text_renderer.h"
#include "widgets/kvn_screen_rects.h"
#include "widgets/kvn_widget_test_support.h"
#include "widgets/skin/kvn_skin_atlas.h"

namespace kvn_test {

// (value, kind) of notifications, in order.
using heard_list = std::vector<std::pair<float, float>>;

// A target that records every notification.
struct notification_log : probe_widget {
    void receive_notification(const t_widget_notification& n) override { heard.push_back(n); }
    // (value, kind) of each notification, in order.
    heard_list values_and_kinds() const {
        heard_list out;
        for (const auto& n : heard) out.emplace_back(n.value, n.kind);
        return out;
    }
    std::vector<t_widget_notification> heard;
};

// Plain GL textures in place of the media cache's pool.
class plain_texture_pool : public kvn_texture_pool_service {
public:
    GLuint acquire(int width, int height, int, int, GLenum internal_format) override {
        GLuint texture = 0;
        glGenTextures(1, &texture);
        glBindTexture(GL_TEXTURE_2D, texture);
        glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(internal_format), width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                     nullptr);
        glBindTexture(GL_TEXTURE_2D, 0);
        return texture;
    }
    void release(GLuint texture) override { glDeleteTextures(1, &texture); }
};

class skin_widget_test : public registry_test {
protected:
    static constexpr int width = 170;
    static constexpr int height = 80;

    static void SetUpTestSuite() {
        if (!require_gui()) return;
        window = std::make_unique<gl_window>(width, height);
        if (!window->ok()) return;
        gl_shadow() = kvn_gl_shadow{};
        kvn_shell::set_canvas_size(width, height);
        kvn_shell::set_main_windows(window->canvas()->GetParent(), window->canvas());
        program_folder = std::make_unique<scoped_cwd>(KVN_TEST_PROGRAM_FOLDER);
        pool_registration.emplace(pool);
        atlas = std::make_unique<kvn_skin_atlas>();
        skin_installed.emplace(*atlas);
        renderer = std::make_unique<gltext_renderer>();
        renderer_installed.emplace(*renderer);
    }
    static void TearDownTestSuite() {
        renderer_installed.reset();
        renderer.reset();
        skin_installed.reset();
        atlas.reset();
        pool_registration.reset();
        program_folder.reset();
        kvn_shell::set_main_windows(nullptr, nullptr);
        kvn_shell::set_canvas_size(0, 0);
        window.reset();
    }

    void SetUp() override {
        ASSERT_TRUE(window && window->ok()) << "needs a display with GL 3.2 (run under xvfb-run)";
        ASSERT_TRUE(atlas->loaded) << "no skin picture in " << KVN_TEST_PROGRAM_FOLDER;
        registry_test::SetUp();
        kvn_shell::set_canvas_size(width, height);
        reset_screen_rects();
    }
    void TearDown() override {
        if (!window || !window->ok()) return;
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR)) << "GL error during the test";
        reset_screen_rects();
        registry_test::TearDown();
    }

    // Layout units over the whole window (y up), alpha blending, cleared to
    // black, drawing colour colour.
    static void prepare_frame(const kvn_color& colour) {
        begin_layout_frame(width, height, colour.r, colour.g, colour.b, colour.a);
    }

    // RGBA of the window, rows bottom-up.
    static std::vector<unsigned char> pixels() { return read_back_buffer(width, height); }
    static std::array<int, 3> rgb_at(const std::vector<unsigned char>& p, int x, int y) {
        const rgba px = pixel_at(p, width, x, y);
        return {px[0], px[1], px[2]};
    }

    static inline std::unique_ptr<gl_window> window;
    static inline std::unique_ptr<scoped_cwd> program_folder;
    static inline plain_texture_pool pool;
    static inline std::optional<kvn_texture_pool_registration> pool_registration;
    static inline std::unique_ptr<kvn_skin_atlas> atlas;
    static inline std::optional<kvn_scoped_install<kvn_skin_atlas>> skin_installed;
    static inline std::unique_ptr<gltext_renderer> renderer;
    static inline std::optional<kvn_scoped_install<gltext_renderer>> renderer_installed;
};

// Each channel within tolerance of the wanted colour.
inline ::testing::AssertionResult near_rgb(const std::array<int, 3>& seen, const std::array<int, 3>& wanted,
                                           int tolerance) {
    for (int i = 0; i < 3; ++i) {
        if (std::abs(seen[i] - wanted[i]) > tolerance) {
            return ::testing::AssertionFailure()
                   << "(" << seen[0] << ", " << seen[1] << ", " << seen[2] << "), wanted (" << wanted[0] << ", "
                   << wanted[1] << ", " << wanted[2] << ") within " << tolerance << " LSB";
        }
    }
    return ::testing::AssertionSuccess();
}

}  // namespace kvn_test
