// A GL window for tests of the GL state layer: a fresh shadow state for the
// window's new context, the shell's canvas size, main windows and shared
// context pointing at the window, and helpers to draw in pixels and read
// them back (under Xvfb).
#pragma once
#include <gtest/gtest.h>

#include <wx/glcanvas.h>

#include <array>
#include <cmath>
#include <string>

#include "foundation/gl/kvn_gl_matrix.h"
#include "foundation/gl/kvn_gl_shadow.h"
#include "foundation/gl/kvn_gl_state.h"
#include "foundation/gl/kvn_gl_texture_units.h"
#include "foundation/math/kvn_rect.h"
#include "foundation/system/kvn_shell_state.h"
#include "support/kvn_test_gl.h"

namespace kvn_test {

class gl_layer_test : public ::testing::Test {
protected:
    static constexpr int size = 64;

    void SetUp() override {
        ASSERT_TRUE(window.ok()) << "no GL 3.2 compatibility context (is DISPLAY set?)";
        gl_shadow() = kvn_gl_shadow{};
        kvn_shell::set_canvas_size(size, size);
        kvn_shell::set_main_windows(window.canvas()->GetParent(), window.canvas());
        kvn_shell::set_shared_gl_context(window.context());
    }

    void TearDown() override {
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR)) << "GL error during the test";
        kvn_shell::set_main_windows(nullptr, nullptr);
        kvn_shell::set_shared_gl_context(nullptr);
        kvn_shell::set_canvas_size(0, 0);
    }

    // Projection in window pixels (y up), identity model-view, no depth
    // test, vertex array on, cleared to black: set up through the layer.
    void draw_in_pixels() {
        set_viewport_int(0, 0, size, size);
        matrix_mode_projection();
        load_identity_matrix();
        set_ortho(0.0f, size, 0.0f, size, -1.0f, 1.0f);
        matrix_mode_modelview();
        load_identity_matrix();
        gl_disable(GL_DEPTH_TEST);
        gl_disable(GL_BLEND);
        glEnableClientState(GL_VERTEX_ARRAY);
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }

    // A filled quad in the current colour, untextured.
    static void fill(const kvn_rect& r) {
        const GLfloat corners[8] = {r.x1, r.y1, r.x1, r.y2, r.x2, r.y2, r.x2, r.y1};
        glVertexPointer(2, GL_FLOAT, 0, corners);
        glDrawArrays(GL_TRIANGLE_FAN, 0, 4);
    }

    rgba pixel(int x, int y) {
        glFinish();
        return window.read_pixel(x, y);
    }

    // "r,g,b" of a pixel, for readable failures.
    std::string rgb(int x, int y) {
        const auto p = pixel(x, y);
        return std::to_string(p[0]) + "," + std::to_string(p[1]) + "," + std::to_string(p[2]);
    }

    static std::array<float, 16> gl_matrix(GLenum name) {
        std::array<float, 16> m{};
        glGetFloatv(name, m.data());
        return m;
    }

    static std::array<int, 4> gl_ints(GLenum name) {
        std::array<int, 4> v{};
        glGetIntegerv(name, v.data());
        return v;
    }

    static std::array<float, 4> gl_floats(GLenum name) {
        std::array<float, 4> v{};
        glGetFloatv(name, v.data());
        return v;
    }

    gl_window window{size, size};
};

// Matrices equal within an absolute tolerance per element.
inline ::testing::AssertionResult same_matrix(const std::array<float, 16>& a, const std::array<float, 16>& b,
                                              float tolerance = 1e-5f) {
    for (int i = 0; i < 16; ++i) {
        if (!(std::abs(a[i] - b[i]) <= tolerance)) {
            return ::testing::AssertionFailure()
                   << "element " << i << ": " << a[i] << " vs " << b[i] << " (tolerance " << tolerance << ")";
        }
    }
    return ::testing::AssertionSuccess();
}

}  // namespace kvn_test
