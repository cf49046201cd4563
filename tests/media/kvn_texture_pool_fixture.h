// A GL window with the texture pool emptied before and after each test,
// and helpers that read textures back, for the texture pool's tests
// (under Xvfb).
#pragma once
#include <GL/glew.h>
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "foundation/gl/kvn_gl_shadow.h"
#include "foundation/system/kvn_shell_state.h"
#include "media/kvn_texture_pool.h"
#include "support/kvn_test_gl.h"

namespace kvn_texture_pool_test {

using bytes = std::vector<unsigned char>;

class pool_test : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(window.ok()) << "no GL 3.2 compatibility context (is DISPLAY set?)";
        gl_shadow() = kvn_gl_shadow{};
        kvn_shell::set_shutting_down(false);
        clear_texture_pool();
    }

    void TearDown() override {
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR)) << "GL error during the test";
        clear_texture_pool();
        release_texture_pool_framebuffer();
        kvn_shell::set_shutting_down(false);
    }

    // RGBA bytes of level 0 (GL decompresses block-compressed textures).
    static bytes read_texture(GLuint texture, int width, int height) {
        bytes pixels(static_cast<std::size_t>(width) * height * 4);
        glBindTexture(GL_TEXTURE_2D, texture);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        return pixels;
    }

    static std::array<unsigned char, 4> pixel_at(const bytes& pixels, int width, int x, int y) {
        const std::size_t at = (static_cast<std::size_t>(y) * width + x) * 4;
        return {pixels[at], pixels[at + 1], pixels[at + 2], pixels[at + 3]};
    }

    static GLuint bound_2d() {
        GLint texture = 0;
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &texture);
        return static_cast<GLuint>(texture);
    }

    kvn_test::gl_window window{64, 64};
};

}  // namespace kvn_texture_pool_test
