#include "outwin/kvn_GLCanvas.h"

#include <memory>
#include <stdexcept>
#include <utility>

#include <wx/dcclient.h>

#include "foundation/config/kvn_config.h"
#include "foundation/config/kvn_desktop_settings.h"
#include "foundation/gl/kvn_gl_scissor.h"
#include "foundation/gl/kvn_gl_scissor_scope.h"
#include "foundation/system/kvn_shell_state.h"
#include "outwin/kvn_main_canvas_scope.h"
#include "outwin/kvn_output_window_services.h"
#include "outwin/kvn_outputwindow.h"
#include "startup/kvn_startup_flag.h"

wxBEGIN_EVENT_TABLE(kvn_GLCanvas, wxGLCanvas)
    EVT_PAINT(kvn_GLCanvas::OnPaint)
    EVT_ERASE_BACKGROUND(kvn_GLCanvas::OnEraseBackground)
    EVT_MOUSE_EVENTS(kvn_GLCanvas::OnMouse)
    EVT_KEY_DOWN(kvn_GLCanvas::OnKeyDown)
    EVT_KEY_UP(kvn_GLCanvas::OnKeyUp)
    EVT_SIZE(kvn_GLCanvas::OnSize)
wxEND_EVENT_TABLE()

namespace {

bool output_cursor_wanted(kvn_config& config) {
    return config.get(kvn_settings::windows_out_hideorusetinyoutwincursor);
}

}  // namespace

kvn_GLCanvas::kvn_GLCanvas(kvn_outputwindow& window, kvn_output_window_services& services,
                           const wxGLAttributes& attributes)
    : wxGLCanvas(&window, attributes, wxID_ANY, wxDefaultPosition, wxDefaultSize, 0, "GLCanvas"),
      services_(services),
      window_(window) {}

bool kvn_GLCanvas::make_current() {
    // Under a window manager the toolkit makes the canvas's X window some
    // time after the frame's Show: until then nothing can be drawn here.
    if (!GetXWindow()) return false;
    if (!context_) make_own_context();
    return context_->SetCurrent(*this);
}

void kvn_GLCanvas::make_own_context() {
    // The output windows open before the main canvas draws: the first of
    // them makes the shared context, and keeps a context of its own all the
    // same.
    wxGLContext& shared = services_.shared_gl_context(*this);
    wxGLContextAttrs attributes;
    attributes.PlatformDefaults().CompatibilityProfile().OGLVersion(3, 2).EndList();
    auto made = std::make_unique<wxGLContext>(this, &shared, &attributes);
    if (!made->IsOK()) throw std::runtime_error("S021: General severe fault in: no output window context");
    context_ = std::move(made);
    if (!context_->SetCurrent(*this)) throw std::runtime_error("S021: General severe fault in: output window context");
    // The window may have been made after start-up applied the setting.
    apply_vsync_setting(services_.config());
    // The GL defaults the drawing here relies on, as the main canvas sets them.
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    // The shadow starts from what the new context holds.
    shadow_ = kvn_gl_shadow{};
    GLfloat color[4] = {};
    glGetFloatv(GL_CURRENT_COLOR, color);
    shadow_.color = kvn_color{color[0], color[1], color[2], color[3]};
}

canvas_shadow_scope::canvas_shadow_scope(kvn_GLCanvas& canvas) : canvas_(canvas) {
    std::swap(gl_shadow(), canvas_.shadow());
}

canvas_shadow_scope::~canvas_shadow_scope() { std::swap(gl_shadow(), canvas_.shadow()); }

void kvn_GLCanvas::OnPaint(wxPaintEvent&) { wxPaintDC validate(this); }

void kvn_GLCanvas::OnEraseBackground(wxEraseEvent&) {}

void kvn_GLCanvas::OnMouse(wxMouseEvent& event) {
    const wxEventType type = event.GetEventType();
    if (type != wxEVT_ENTER_WINDOW && type != wxEVT_LEAVE_WINDOW) return;
    if (!output_cursor_wanted(services_.config())) return;
    if (type == wxEVT_LEAVE_WINDOW) {
        SetCursor(wxNullCursor);
    } else {
        SetCursor(services_.output_cursor());
    }
}

void kvn_GLCanvas::OnKeyDown(wxKeyEvent& event) { services_.key_down(event); }

void kvn_GLCanvas::OnKeyUp(wxKeyEvent& event) { services_.key_up(event); }

void kvn_GLCanvas::OnSize(wxSizeEvent& event) {
    event.Skip();
    wxWindow* frame = GetParent();
    // Shown on screen: shown, and its X window exists to draw into.
    if (!IsShownOnScreen() || !frame || !frame->IsShown()) return;
    const kvn_main_canvas_scope restore_main(services_);
    if (!make_current()) return;
    const canvas_shadow_scope own_state(*this);
    frame->SetClientSize(GetClientSize());
    if (kvn_shell::frame_counter() == kvn_shell::first_frame_number) {
        // No frame drawn yet: show the clear colour, not what the video
        // memory held before.
        const gl_scissor_scope saved = save_scissor_state();
        disable_scissor_test();
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        SwapBuffers();
    }
    if (!is_starting_up()) window_.rebuild_output_proxies();
}
