// The canvas of a window holding an ImGui window taken out of the main
// window: made in a frame, it draws with the program's shared context and
// shows what was drawn once its buffers are swapped.
#include <gtest/gtest.h>

#include <GL/glew.h>

#include <chrono>
#include <thread>

#include <wx/app.h>
#include <wx/frame.h>

#include "app/kvnGLViewportCanvas.h"
#include "foundation/system/kvn_shell_state.h"
#include "support/kvn_test_env.h"
#include "support/kvn_test_pixels.h"

namespace {

constexpr int viewport_canvas_side = 48;

void viewport_canvas_pump_events() {
    for (int i = 0; i < 20; ++i) {
        while (wxTheApp->Pending()) wxTheApp->Dispatch();
        wxTheApp->ProcessPendingEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

TEST(ViewportCanvas, DrawsWithTheSharedContextAndKeepsWhatItSwapped) {
    ASSERT_TRUE(kvn_test::require_gui()) << "needs a display (run under xvfb-run)";
    auto* frame = new wxFrame(nullptr, wxID_ANY, "viewport");
    auto* canvas = new kvnGLViewportCanvas(frame);
    EXPECT_EQ(canvas->GetName(), "GLCanvas");
    frame->SetClientSize(viewport_canvas_side, viewport_canvas_side);
    frame->Show();
    viewport_canvas_pump_events();

    canvas->make_current();
    EXPECT_NE(kvn_shell::shared_gl_context(), nullptr) << "the program's one context";
    glViewport(0, 0, viewport_canvas_side, viewport_canvas_side);
    glClearColor(0.2f, 0.6f, 0.4f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    canvas->SwapBuffers();
    // Made current again, as before the next frame's drawing.
    canvas->make_current();
    EXPECT_TRUE(kvn_test::near_rgba(kvn_test::read_back_pixel(viewport_canvas_side / 2, viewport_canvas_side / 2),
                                    {51, 153, 102, 255}, 2))
        << "2 steps of tolerance";

    frame->Destroy();
    viewport_canvas_pump_events();
}

}  // namespace
