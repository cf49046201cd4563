// The ImGui context as the main canvas runs it (under Xvfb): set up with
// the canvas, frames begun and rendered into it, a pop-up requested from
// outside the frame, and the shut-down that writes the layout file.
#include <gtest/gtest.h>

#include <GL/glew.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include <imgui.h>
#include <imgui_internal.h>
#include <wx/glcanvas.h>

#include "foundation/gl/kvn_gl_shadow.h"
#include "foundation/report/kvn_report.h"
#include "foundation/system/kvn_shell_state.h"
#include "imgui/backend/kvn_imgui_core.h"
#include "imgui/backend/kvn_imgui_render.h"
#include "imgui/backend/kvn_imgui_settings_file.h"
#include "support/kvn_test_env.h"
#include "support/kvn_test_gl.h"
#include "support/kvn_test_working_folder.h"
#include "widgets/addresses/kvn_widgetregistry.h"
#include "widgets/kvn_screen_rects.h"

namespace {

constexpr int canvas_width = 320;
constexpr int canvas_height = 240;

// The main canvas's part of the shell: a GL canvas with the shared context,
// registered with its frame, the program's folder as working directory and
// a widget registry.
class ImGuiContextRun : public ::testing::Test {
protected:
    // A failed ASSERT here skips the test body but still runs TearDown. The window comes first
    // because the shell is given its canvas, its frame and its GL context, and the shadowed GL
    // state starts from its defaults so that nothing carries over from an earlier test's context.
    void SetUp() override {
        ASSERT_TRUE(kvn_test::require_gui()) << "needs a display (run under xvfb-run)";
        window_ = std::make_unique<kvn_test::gl_window>(canvas_width, canvas_height);
        ASSERT_TRUE(window_->ok());
        gl_shadow() = kvn_gl_shadow{};
        kvn_shell::set_main_windows(window_->canvas()->GetParent(), window_->canvas());
        kvn_shell::set_shared_gl_context(window_->context());
        kvn_shell::set_canvas_size(canvas_width, canvas_height);
        kvn_shell::set_engine_time(0.0);
        registry_ = std::make_unique<kvn_widgetregistry>();
        reset_error_session();
    }
    // ImGui is shut down while the canvas and GL context still exist, and the shell's pointers are
    // cleared before the window they refer to is destroyed. A test may already have called
    // imgui_shutdown itself, so this can be the second call.
    void TearDown() override {
        imgui_shutdown();
        registry_.reset();
        reset_screen_rects();
        kvn_shell::set_engine_time(0.0);
        kvn_shell::set_canvas_size(0, 0);
        kvn_shell::set_shared_gl_context(nullptr);
        kvn_shell::set_main_windows(nullptr, nullptr);
        window_.reset();
    }

    // One frame as the main canvas draws it.
    template <class Draw>
    void frame(double engine_time_ms, Draw draw) {
        kvn_shell::set_engine_time(engine_time_ms);
        // A failure here returns from this helper only; the calling test goes on with its next
        // line.
        ASSERT_TRUE(ImGui_ImplKVN_NewFrame(false));
        // Emptied before drawing, so the rectangles found after the call belong to this frame
        // alone.
        reset_screen_rects();
        draw();
        // glClear respects the scissor box, so one left enabled by earlier drawing would leave
        // part of the canvas uncleared.
        glDisable(GL_SCISSOR_TEST);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        imgui_render();
        // Waits until the drawing is complete, before a test reads pixels back.
        glFinish();
    }

    // Declared first, so the temporary home exists before the other members and is destroyed after
    // them.
    kvn_test::temp_home home_;
    kvn_test::scoped_cwd program_folder_{KVN_TEST_PROGRAM_FOLDER};
    std::unique_ptr<kvn_test::gl_window> window_;
    std::unique_ptr<kvn_widgetregistry> registry_;
};

TEST_F(ImGuiContextRun, DrawsFramesIntoTheCanvasAndWritesItsLayoutAtShutdown) {
    // Recording starts before imgui_init, so that errors logged while the fonts load are caught.
    kvn_test::log_recorder log;
    ASSERT_TRUE(imgui_init(window_->canvas()));
    ImGuiIO& io = ImGui::GetIO();
    // Held as a string of its own because it is used again after the shutdown, when io no longer
    // refers to a live context.
    const std::string settings = imgui_settings_file_path();
    EXPECT_EQ(std::string(io.IniFilename), settings);
    EXPECT_NE(imgui_font_default(), nullptr);
    EXPECT_NE(imgui_font_large_icons(), nullptr);
    EXPECT_TRUE(io.BackendFlags & ImGuiBackendFlags_HasMouseCursors);
    EXPECT_TRUE(io.BackendFlags & ImGuiBackendFlags_HasSetMousePos);
    EXPECT_FLOAT_EQ(ImGui::GetStyle().WindowRounding, 0.0f);
    EXPECT_TRUE(log.texts(wxLOG_Error).empty()) << "both font files are beside the program";

    // A pop-up asked for outside the frame opens when the frame ends.
    imgui_request_popup("clip menu");
    frame(1000.0, [] {
        EXPECT_FALSE(ImGui::IsPopupOpen("clip menu"));
        ImGui::SetNextWindowPos(ImVec2(20, 30));
        ImGui::SetNextWindowSize(ImVec2(100, 80));
        ImGui::Begin("panel", nullptr, ImGuiWindowFlags_NoDecoration);
        ImGui::GetWindowDrawList()->AddRectFilled(ImVec2(40, 50), ImVec2(80, 90), IM_COL32(255, 0, 0, 255));
        ImGui::End();
    });
    EXPECT_EQ(ImGui::GetFrameCount(), 1);
    // Pixel (60, 70) is the centre of the red rectangle from (40, 50) to (80, 90). OpenGL counts
    // rows from the bottom, so row 70 from the top is read as 240 - 1 - 70 = 169.
    const auto red = window_->read_pixel(60, canvas_height - 1 - 70);
    EXPECT_NEAR(red[0], 255, 2) << "within 2 LSB";
    EXPECT_NEAR(red[1], 0, 2);
    // No widget was bound to the panel, yet it gets an entry under its window name.
    ASSERT_EQ(imgui_placeholder_widgets().count("panel"), 1u);
    ASSERT_EQ(screen_rects().size(), 1u);
    EXPECT_NEAR(screen_rects()[0].rect.x1, 20.0f, 0.5f) << "within half a pixel";
    // Screen rectangles also count upwards from the bottom edge: the panel's top at 30 becomes 240
    // - 30 = 210.
    EXPECT_NEAR(screen_rects()[0].rect.y2, 210.0f, 0.5f);

    bool opened = false;
    frame(1033.0, [&] {
        EXPECT_GT(ImGui::GetIO().DeltaTime, 0.0f);
        EXPECT_TRUE(ImGui::IsPopupOpen("clip menu"));
        opened = ImGui::BeginPopup("clip menu");
        // EndPopup may be called only when BeginPopup returned true.
        if (opened) {
            ImGui::TextUnformatted("Cut");
            ImGui::EndPopup();
        }
    });
    EXPECT_TRUE(opened);

    imgui_shutdown();
    EXPECT_EQ(ImGui::GetCurrentContext(), nullptr);
    EXPECT_FALSE(imgui_io_capture_flag());
    EXPECT_TRUE(imgui_placeholder_widgets().empty());
    EXPECT_EQ(imgui_font_default(), nullptr);
    // The two frames span far less than ImGui's default saving interval of five seconds, so it is
    // the shutdown that puts the panel's section into the file.
    EXPECT_TRUE(std::filesystem::exists(settings)) << settings;
    EXPECT_NE(kvn_test::read_file(settings).find("[Window][panel]"), std::string::npos);
}

TEST_F(ImGuiContextRun, AFrameThatEndedEarlyDoesNotStopTheNextOne) {
    ASSERT_TRUE(imgui_init(window_->canvas()));
    // As when a panel throws: the frame began, a window is open, no render.
    kvn_shell::set_engine_time(1000.0);
    // The window and the ID pushed below are never closed, and neither EndFrame nor Render
    // follows. The next NewFrame must therefore finish this frame itself before it can begin
    // another.
    ImGui_ImplKVN_NewFrame(false);
    ImGui::Begin("thrown");
    ImGui::PushID("inner");
    frame(1033.0, [] {
        ImGui::SetNextWindowPos(ImVec2(10, 10));
        ImGui::SetNextWindowSize(ImVec2(100, 60));
        ImGui::Begin("next");
        ImGui::TextUnformatted("drawn");
        ImGui::End();
    });
    // Equal counters mean that the latest frame was both begun and ended.
    EXPECT_EQ(ImGui::GetCurrentContext()->FrameCountEnded, ImGui::GetFrameCount());
    EXPECT_EQ(imgui_placeholder_widgets().count("next"), 1u);
}

// Two ImGui runs share one temporary home, so the second finds the layout file the first wrote.
// FirstUseEver applies only to a window without saved settings: the first run places it at (60,
// 70), and the second run's (5, 5) must be ignored. Reading 5 there would mean that the file was
// not loaded.
TEST_F(ImGuiContextRun, TheSavedLayoutIsReadBackAtTheNextStart) {
    ASSERT_TRUE(imgui_init(window_->canvas()));
    frame(1000.0, [] {
        ImGui::SetNextWindowPos(ImVec2(60, 70), ImGuiCond_FirstUseEver);
        ImGui::SetNextWindowSize(ImVec2(90, 50), ImGuiCond_FirstUseEver);
        ImGui::Begin("remembered");
        ImGui::End();
    });
    imgui_shutdown();

    ASSERT_TRUE(imgui_init(window_->canvas()));
    frame(2000.0, [] {
        ImGui::SetNextWindowPos(ImVec2(5, 5), ImGuiCond_FirstUseEver);
        ImGui::Begin("remembered");
        EXPECT_FLOAT_EQ(ImGui::GetWindowPos().x, 60.0f);
        EXPECT_FLOAT_EQ(ImGui::GetWindowPos().y, 70.0f);
        ImGui::End();
    });
}

}  // namespace
