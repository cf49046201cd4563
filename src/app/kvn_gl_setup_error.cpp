#include "app/kvn_gl_setup_error.h"

#include <GL/glew.h>

#include <cstdio>
#include <memory>
#include <thread>

#include <wx/evtloop.h>
#include <wx/glcanvas.h>

#include <GL/glx.h>

namespace {

// The pause between two looks at the display when no event is pending.
constexpr std::chrono::milliseconds shown_poll_interval{5};

}  // namespace

kvn_gl_setup_error::kvn_gl_setup_error(const std::string& reason)
    : std::runtime_error("S046: Cannot set up OpenGL: " + reason) {}

bool kvn_wait_until_shown_on_screen(wxWindow& window, std::chrono::milliseconds limit) {
    // Before the main loop runs there is no active loop: one of our own
    // takes the native events meanwhile.
    std::unique_ptr<wxGUIEventLoop> own_loop;
    std::unique_ptr<wxEventLoopActivator> activated;
    wxEventLoopBase* loop = wxEventLoopBase::GetActive();
    if (!loop) {
        own_loop = std::make_unique<wxGUIEventLoop>();
        activated = std::make_unique<wxEventLoopActivator>(own_loop.get());
        loop = own_loop.get();
    }
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!window.IsShownOnScreen()) {
        if (std::chrono::steady_clock::now() >= end) return false;
        if (loop->Pending()) {
            loop->Dispatch();
        } else {
            std::this_thread::sleep_for(shown_poll_interval);
        }
    }
    return true;
}

void kvn_load_gl_entry_points() {
    // The context may be a core or compatibility profile: GLEW looks up
    // every entry point the driver offers.
    glewExperimental = GL_TRUE;
    const GLenum result = glewInit();
    if (result == GLEW_OK) return;
    const char* text = reinterpret_cast<const char*>(glewGetErrorString(result));
    throw kvn_gl_setup_error(std::string("OpenGL Extensions Init Error: ") + (text ? text : "unknown"));
}

void kvn_make_gl_ready(wxGLCanvas& canvas, wxGLContext& context, std::chrono::milliseconds limit) {
    if (!kvn_wait_until_shown_on_screen(canvas, limit)) {
        char seconds[32];
        std::snprintf(seconds, sizeof seconds, "%.1f", static_cast<double>(limit.count()) / 1000.0);
        throw kvn_gl_setup_error(std::string("the main window was not shown within ") + seconds + " s");
    }
    if (!context.SetCurrent(canvas) || !glXGetCurrentContext()) {
        throw kvn_gl_setup_error("the OpenGL context cannot be made current on the main window");
    }
    kvn_load_gl_entry_points();
}
