// Start-up's first OpenGL step on the main canvas: it waits until the
// canvas is shown, and refuses with a coded error, before any GL call,
// when the canvas never shows or GL's entry points cannot be loaded.
#include "app/kvn_gl_setup_error.h"

#include <gtest/gtest.h>

#include <GL/glew.h>

#include <chrono>
#include <memory>
#include <string>

#include <wx/app.h>
#include <wx/frame.h>
#include <wx/glcanvas.h>

#include <GL/glx.h>

#include "app/kvn_shared_gl_context.h"
#include "support/kvn_test_env.h"
#include "support/kvn_test_gl.h"
#include "support/kvn_test_pixels.h"

namespace {

using namespace std::chrono_literals;

// A frame with one GL canvas, not shown until the test shows it; a context
// made for the canvas.
class unshown_canvas {
public:
    unshown_canvas() {
        wxGLAttributes pixels;
        pixels.PlatformDefaults().RGBA().DoubleBuffer().Depth(16).EndList();
        wxGLContextAttrs attributes;
        attributes.PlatformDefaults().CompatibilityProfile().OGLVersion(3, 2).EndList();
        frame_ = new wxFrame(nullptr, wxID_ANY, "kvn gl set-up test");
        canvas_ = new wxGLCanvas(frame_, pixels, wxID_ANY, wxDefaultPosition, wxSize(32, 32));
        frame_->SetClientSize(32, 32);
        context_ = std::make_unique<wxGLContext>(canvas_, nullptr, &attributes);
    }
    ~unshown_canvas() {
        release_current_gl_context();
        context_.reset();
        frame_->Destroy();
        // The toolkit deletes a destroyed frame when it is idle.
        wxTheApp->ProcessPendingEvents();
        wxTheApp->ProcessIdle();
    }
    unshown_canvas(const unshown_canvas&) = delete;
    unshown_canvas& operator=(const unshown_canvas&) = delete;

    wxFrame& frame() { return *frame_; }
    wxGLCanvas& canvas() { return *canvas_; }
    wxGLContext& context() { return *context_; }

private:
    wxFrame* frame_ = nullptr;
    wxGLCanvas* canvas_ = nullptr;
    std::unique_ptr<wxGLContext> context_;
};

// The text of the set-up error f throws; "" when it throws none.
template <class F>
std::string setup_error_of(F&& f) {
    try {
        f();
    } catch (const kvn_gl_setup_error& error) {
        return error.what();
    }
    return {};
}

}  // namespace

TEST(KvnStartup, GlSetUpWaitsForTheShownCanvasThenDrawsThere) {
    ASSERT_TRUE(kvn_test::require_gui());
    unshown_canvas window;
    ASSERT_TRUE(window.context().IsOK());
    window.frame().Show();
    // Straight after Show, before any event was handled.
    ASSERT_EQ(setup_error_of([&] { kvn_make_gl_ready(window.canvas(), window.context(), 10s); }), "");
    EXPECT_TRUE(window.canvas().IsShownOnScreen());
    EXPECT_NE(glXGetCurrentContext(), nullptr);
    ASSERT_NE(glGenFramebuffers, nullptr) << "the entry points beyond GL 1.1 were loaded";
    GLuint framebuffer = 0;
    glGenFramebuffers(1, &framebuffer);
    EXPECT_NE(framebuffer, 0u);
    glDeleteFramebuffers(1, &framebuffer);
    glViewport(0, 0, 32, 32);
    glDisable(GL_SCISSOR_TEST);
    glClearColor(0.0f, 1.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    EXPECT_EQ(kvn_test::read_back_pixel(16, 16), (kvn_test::rgba{0, 255, 0, 255})) << "drawn into the canvas";
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
}

TEST(KvnStartup, GlSetUpRefusesWithACodedErrorWhenTheCanvasIsNeverShown) {
    ASSERT_TRUE(kvn_test::require_gui());
    unshown_canvas window;
    release_current_gl_context();
    const auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(setup_error_of([&] { kvn_make_gl_ready(window.canvas(), window.context(), 300ms); }),
              "S046: Cannot set up OpenGL: the main window was not shown within 0.3 s");
    EXPECT_GE(std::chrono::steady_clock::now() - started, 300ms) << "it waited its time";
    EXPECT_EQ(glXGetCurrentContext(), nullptr) << "nothing was made current";
}

TEST(KvnStartup, GlSetUpRefusesWithACodedErrorWhenGlewFindsNoContext) {
    ASSERT_TRUE(kvn_test::require_gui());
    // No context current: GLEW finds no GL version, as it did when the
    // context was made current on a canvas the window manager had not
    // shown yet.
    release_current_gl_context();
    EXPECT_EQ(setup_error_of(kvn_load_gl_entry_points),
              "S046: Cannot set up OpenGL: OpenGL Extensions Init Error: Missing GL version");
    // With a context, the same call loads (and the process's entry points
    // stay loaded for the tests after this one).
    kvn_test::gl_window window;
    ASSERT_TRUE(window.ok());
    EXPECT_EQ(setup_error_of(kvn_load_gl_entry_points), "");
}
