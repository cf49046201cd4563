#include "app/kvn_shared_gl_context.h"

#include <GL/glew.h>

#include <memory>
#include <stdexcept>

#include <wx/glcanvas.h>

#include <GL/glx.h>

#include "foundation/system/kvn_shell_state.h"

namespace {
// The one context of the process, kept here and not by an owner: it is
// deliberately never deleted before the process ends, since canvases of
// every kind (also those of tests and of windows whose owners have gone)
// keep using it until then. Others reach it through the shell's record
// (kvn_shell::shared_gl_context).
wxGLContext* context = nullptr;
}  // namespace

wxGLContext& kvn_shared_gl_context(wxGLCanvas& canvas) {
    if (context) return *context;
    // The platform defaults ask for a direct context, which Xvfb's GLX
    // needs (it refuses the indirect one).
    wxGLContextAttrs attributes;
    attributes.PlatformDefaults().CompatibilityProfile().OGLVersion(3, 2).EndList();
    auto made = std::make_unique<wxGLContext>(&canvas, nullptr, &attributes);
    if (!made->IsOK()) {
        throw std::runtime_error("S021: General severe fault in: no OpenGL 3.2 compatibility context");
    }
    context = made.release();
    kvn_shell::set_shared_gl_context(context);
    return *context;
}

void release_current_gl_context() {
    if (Display* display = glXGetCurrentDisplay()) glXMakeCurrent(display, None, nullptr);
}
