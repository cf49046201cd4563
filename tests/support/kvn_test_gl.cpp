/*
 * Opens a frame with a GL canvas, makes a context current on it, and sets the state for 2D layout
 * drawing. The gl_window constructor returns at the first step that fails and leaves ok_ false, so
 * a test must check ok() before it makes GL calls. begin_layout_frame relies on such a current
 * context.
 */
#include "support/kvn_test_gl.h"

#include <chrono>
#include <thread>

#include <wx/app.h>
#include <wx/frame.h>
#include <wx/glcanvas.h>

#include "foundation/gl/kvn_gl_blend_scopes.h"
#include "foundation/gl/kvn_gl_matrix.h"
#include "foundation/gl/kvn_gl_state.h"
#include "support/kvn_test_env.h"

namespace kvn_test {

namespace {
// Each round sleeps 5 ms, so 20 rounds give the display server at least 100 ms to answer.
void pump_events(int rounds) {
    for (int i = 0; i < rounds; ++i) {
        while (wxTheApp->Pending()) wxTheApp->Dispatch();
        wxTheApp->ProcessPendingEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}
}  // namespace

gl_window::gl_window(int width, int height) : width_(width), height_(height) {
    if (!require_gui()) return;
    wxGLAttributes display_attrs;
    display_attrs.PlatformDefaults().RGBA().DoubleBuffer().Depth(24).EndList();
    wxGLContextAttrs context_attrs;
    context_attrs.PlatformDefaults().CompatibilityProfile().OGLVersion(3, 2).EndList();

    frame_ = new wxFrame(nullptr, wxID_ANY, "kvn gl test", wxDefaultPosition, wxDefaultSize);
    canvas_ = new wxGLCanvas(frame_, display_attrs, wxID_ANY, wxDefaultPosition, wxSize(width, height));
    frame_->SetClientSize(width, height);
    frame_->Show();
    // The window has to be realised on the display before a context can be made current on its
    // canvas.
    pump_events(20);

    context_ = std::make_unique<wxGLContext>(canvas_, nullptr, &context_attrs);
    if (!context_->IsOK() || !context_->SetCurrent(*canvas_)) return;
    // GLEW reads this flag inside glewInit, which in turn needs the context made current above.
    glewExperimental = GL_TRUE;
    if (glewInit() != GLEW_OK) return;
    glViewport(0, 0, width, height);
    ok_ = true;
}

gl_window::~gl_window() {
    context_.reset();
    // Destroy only schedules the frame for deletion; the rounds below let the toolkit carry it
    // out.
    if (frame_) frame_->Destroy();
    if (wxTheApp) pump_events(2);
}

void begin_layout_frame(int width, int height, float red, float green, float blue, float alpha) {
    set_viewport_int(0, 0, width, height);
    matrix_mode_projection();
    load_identity_matrix();
    // The height follows the aspect ratio, so units stay square: 640 x 320 gives 17 x 8.5 units.
    // width must not be 0.
    set_ortho(0.0f, 17.0f, 0.0f, 17.0f * static_cast<float>(height) / static_cast<float>(width), -1.0f, 1.0f);
    matrix_mode_modelview();
    load_identity_matrix();
    gl_disable(GL_DEPTH_TEST);
    gl_enable(GL_BLEND);
    // Alpha has its own source factor so that an opaque target stays opaque: 0.5 drawn over 1.0
    // gives 0.5 + 1.0 * 0.5 = 1.0, where GL_SRC_ALPHA would give 0.75.
    set_blend_func_separate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glEnableClientState(GL_VERTEX_ARRAY);
    set_color(kvn_color(red, green, blue, alpha));
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

}  // namespace kvn_test
