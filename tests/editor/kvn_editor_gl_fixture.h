// Editor tests that draw: a GL window registered as the main frame and
// canvas (680 x 400 pixels: 17 x 10 layout units of 40 pixels), the 2D view
// the main canvas sets up, an ImGui context over it, a fresh widget
// registry and per-user configuration.
#pragma once
#include <gtest/gtest.h>

#include <GL/glew.h>

#include <functional>
#include <memory>
#include <optional>

#include <wx/glcanvas.h>

#include "foundation/config/kvn_config.h"
#include "foundation/desktop/kvn_layout_units.h"
#include "foundation/gl/kvn_gl_matrix.h"
#include "foundation/gl/kvn_gl_scissor.h"
#include "foundation/gl/kvn_gl_shadow.h"
#include "foundation/gl/kvn_gl_state.h"
#include "foundation/system/kvn_shell_state.h"
#include "imgui/docking/kvn_layout_memory.h"
#include "imgui/kvn_imgui_test_context.h"
#include "support/kvn_scratch_config.h"
#include "support/kvn_test_env.h"
#include "support/kvn_test_gl.h"
#include "widgets/kvn_dispatch_test_support.h"
#include "widgets/kvn_screen_rects.h"
#include "widgets/kvn_widget_test_support.h"

namespace kvn_editor_test {

inline constexpr int canvas_w = 680;
inline constexpr int canvas_h = 400;

class editor_gl_test : public kvn_test::registry_test {
protected:
    void SetUp() override {
        ASSERT_TRUE(kvn_test::require_gui()) << "needs a display (run under xvfb-run)";
        window_ = std::make_unique<kvn_test::gl_window>(canvas_w, canvas_h);
        ASSERT_TRUE(window_->ok());
        kvn_shell::set_main_windows(window_->canvas()->GetParent(), window_->canvas());
        kvn_shell::set_canvas_size(canvas_w, canvas_h);
        gl_shadow() = kvn_gl_shadow{};
        registry_test::SetUp();
        imgui_.emplace(static_cast<float>(canvas_w), static_cast<float>(canvas_h));
        imgui_->build_fonts();
        reset_screen_rects();
        setup_2d_view();
    }
    void TearDown() override {
        imgui_.reset();
        registry_test::TearDown();
        reset_screen_rects();
        kvn_shell::set_main_windows(nullptr, nullptr);
        kvn_shell::set_canvas_size(0, 0);
        kvn_shell::reset_frame_counter();
        kvn_shell::set_engine_time(0.0);
        window_.reset();
    }

    // What the main canvas does before each frame: the whole canvas is 17
    // units wide, y upwards; cleared to black.
    static void setup_2d_view() {
        set_viewport_int(0, 0, canvas_w, canvas_h);
        glDisable(GL_SCISSOR_TEST);
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        matrix_mode_projection();
        load_identity_matrix();
        set_ortho(0.0f, 17.0f, 0.0f, 17.0f * canvas_h / canvas_w, -1.0f, 1.0f);
        matrix_mode_modelview();
        load_identity_matrix();
        set_scissor_rect(0.0f, 0.0f, static_cast<float>(canvas_w), static_cast<float>(canvas_h));
        gl_enable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glEnableClientState(GL_VERTEX_ARRAY);
    }

    // One ImGui frame with the pointer at (x, y) (ImGui pixels, y down) and
    // the left button as given, draw() inside it.
    void imgui_frame(float x, float y, bool left_down, const std::function<void()>& draw) {
        ImGuiIO& io = ImGui::GetIO();
        io.MousePos = ImVec2(x, y);
        io.MouseDown[0] = left_down;
        kvn_shell::advance_frame_counter();
        kvn_test::point_at(static_cast<int>(x), canvas_h - static_cast<int>(y));
        ImGui::NewFrame();
        draw();
        ImGui::Render();
    }

    // The height of the status field: 30 pixels times the content scale, in
    // layout units.
    static float status_units() { return 30.0f * get_content_scale() * 17.0f / canvas_w; }

    kvn_test::temp_home home;
    kvn_test::scratch_config config_held;  // the settings live as long as the test
    std::unique_ptr<kvn_test::gl_window> window_;
    std::optional<kvn_test::imgui_context> imgui_;
    // The editor's layout memory: the divider at its first start's 0.7.
    kvn_layout_memory layout_memory;
};

}  // namespace kvn_editor_test
