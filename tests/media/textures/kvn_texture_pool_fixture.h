// A GL window with the texture pool emptied before and after each test, for
// the texture pool's tests (under Xvfb); kvn_test::read_texture reads
// textures back.
#pragma once
#include <GL/glew.h>
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "foundation/gl/kvn_gl_shadow.h"
#include "foundation/system/kvn_shell_state.h"
#include "media/textures/kvn_texture_pool.h"
#include "media/textures/kvn_texture_pool_store.h"
#include "support/kvn_test_gl.h"
#include "support/kvn_test_pixels.h"

namespace kvn_texture_pool_test {

using bytes = std::vector<unsigned char>;

class pool_test : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(window.ok()) << "no GL 3.2 compatibility context (is DISPLAY set?)";
        gl_shadow() = kvn_gl_shadow{};
        kvn_shell::set_shutting_down(false);
        pool_registration.emplace(store);
        clear_texture_pool();
    }

    void TearDown() override {
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR)) << "GL error during the test";
        clear_texture_pool();
        release_texture_pool_framebuffer();
        pool_registration.reset();
        kvn_shell::set_shutting_down(false);
    }

    static GLuint bound_2d() {
        GLint texture = 0;
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &texture);
        return static_cast<GLuint>(texture);
    }

    kvn_test::gl_window window{64, 64};
    // The pool the media cache would own, registered for the test.
    kvn_texture_pool_store store;
    std::optional<kvn_texture_pool_registration> pool_registration;
};

}  // namespace kvn_texture_pool_test
