// An ImGui context that draws into a GL canvas (under Xvfb) and the pixel
// check its tests use: the canvas, the font texture and the widget registry
// that the windows' placeholders need, made for each test and torn down
// after it.
#pragma once
#include <gtest/gtest.h>

#include <GL/glew.h>

#include <array>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>

#include "foundation/gl/kvn_gl_shadow.h"
#include "imgui/backend/kvn_imgui_font_texture.h"
#include "imgui/backend/kvn_imgui_render.h"
#include "imgui/backend/kvn_widget_imgui_dummy.h"
#include "kvn_imgui_test_context.h"
#include "support/kvn_test_env.h"
#include "support/kvn_test_gl.h"
#include "support/kvn_test_pixels.h"
#include "widgets/kvn_screen_rects.h"
#include "widgets/kvn_widget_test_support.h"

namespace kvn_test {

// Within 2 of each channel: blending of opaque colours rounds by at most 1.
inline ::testing::AssertionResult near_colour(const rgba& seen, const rgba& wanted) {
    return near_rgba(seen, wanted, 2);
}

class imgui_gl_test : public registry_test {
protected:
    imgui_gl_test(int width, int height) : width_(width), height_(height) {}

    void SetUp() override {
        ASSERT_TRUE(require_gui()) << "needs a display (run under xvfb-run)";
        window_ = std::make_unique<gl_window>(width_, height_);
        ASSERT_TRUE(window_->ok());
        gl_shadow() = kvn_gl_shadow{};
        registry_test::SetUp();
        imgui_.emplace(static_cast<float>(width_), static_cast<float>(height_));
        imgui_->build_fonts();
        imgui_create_font_texture();
        reset_screen_rects();
        glEnableClientState(GL_VERTEX_ARRAY);
    }
    void TearDown() override {
        imgui_placeholder_widgets().clear();
        if (imgui_) {
            imgui_destroy_font_texture();
            imgui_.reset();
        }
        registry_test::TearDown();
        reset_screen_rects();
        window_.reset();
    }

    // One ImGui frame with draw() inside it, drawn over the background.
    void frame_over(const rgba& background, const std::function<void()>& draw) {
        ImGui::NewFrame();
        draw();
        ImGui::Render();
        glDisable(GL_SCISSOR_TEST);
        glClearColor(background[0] / 255.0f, background[1] / 255.0f, background[2] / 255.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        reset_screen_rects();
        imgui_render_draw_data(ImGui::GetDrawData());
        glFinish();
    }

    // The pixel at an ImGui position (y down).
    rgba pixel_at(int x, int imgui_y) const { return window_->read_pixel(x, height_ - 1 - imgui_y); }

    std::unique_ptr<gl_window> window_;
    std::optional<imgui_context> imgui_;

private:
    int width_;
    int height_;
};

}  // namespace kvn_test
