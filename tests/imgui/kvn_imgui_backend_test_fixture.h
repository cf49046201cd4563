// A fixture for the toolkit backend's tests: a per-user folder with its
// configuration store, a registered main frame with a canvas window, an
// ImGui context with the backend installed on that canvas, and the global
// input state as the test sets it (no real pointer or keyboard is read).
// Needs a display (run under xvfb-run).
#pragma once
#include <gtest/gtest.h>
#include <imgui.h>

#include <memory>

#include <wx/frame.h>
#include <wx/window.h>

#include "foundation/config/kvn_config.h"
#include "foundation/system/kvn_shell_state.h"
#include "imgui/backend/kvn_imgui_backend.h"
#include "imgui/backend/kvn_imgui_toolkit_input.h"
#include "support/kvn_scratch_config.h"
#include "support/kvn_test_env.h"
#include "widgets/kvn_imgui_test_frame.h"

namespace kvn_test {

class imgui_backend_test : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(require_gui()) << "needs a display (run under xvfb-run)";
        config_ = std::make_unique<scratch_config>();
        frame_ = new wxFrame(nullptr, wxID_ANY, "imgui backend test");
        canvas_ = new wxWindow(frame_, wxID_ANY);
        frame_->Show();  // the canvas has a place on the screen only then
        kvn_shell::set_main_windows(frame_, canvas_);
        kvn_shell::set_engine_time(0.0);
        context_ = std::make_unique<imgui_test_context>(800.0f, 600.0f);
        install_backend();
    }
    void TearDown() override {
        if (!frame_) return;
        imgui_wx_backend_shutdown();
        context_.reset();
        kvn_shell::set_file_drag_over(false);
        kvn_shell::set_engine_time(0.0);
        kvn_shell::set_main_windows(nullptr, nullptr);
        frame_->Destroy();
        config_.reset();
    }

    // The backend on the canvas, reading the input the test sets.
    void install_backend() {
        imgui_wx_backend_init(canvas_, [this] { return input_; });
    }

    // Puts the pointer at (x, y) of the canvas's client area.
    void point_at(int x, int y) {
        const wxPoint origin = canvas_->ClientToScreen(wxPoint(0, 0));
        input_.pointer_x = origin.x + x;
        input_.pointer_y = origin.y + y;
    }

    // One frame as the ImGui context runs it: time and cursor, input, then
    // NewFrame, draw() and Render.
    template <class Draw>
    void frame(bool mouse_over_imgui, Draw draw) {
        imgui_wx_backend_update_time();
        imgui_wx_backend_update_input(mouse_over_imgui);
        ImGui::NewFrame();
        draw();
        ImGui::Render();
    }
    void frame(bool mouse_over_imgui) {
        frame(mouse_over_imgui, [] {});
    }

    temp_home home_;
    std::unique_ptr<scratch_config> config_;
    wxFrame* frame_ = nullptr;
    wxWindow* canvas_ = nullptr;
    std::unique_ptr<imgui_test_context> context_;
    t_imgui_toolkit_input input_;
};

}  // namespace kvn_test
