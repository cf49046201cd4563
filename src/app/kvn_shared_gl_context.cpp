#include "app/kvn_shared_gl_context.h"

#include <GL/glew.h>

#include <memory>
#include <stdexcept>

#include <wx/glcanvas.h>

#include <GL/glx.h>

#include "foundation/system/kvn_shell_state.h"

namespace {
// Deliberately never deleted before the process ends: canvases of every
// kind keep using it until then.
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

wxGLContext* kvn_existing_gl_context() { return context; }

void release_current_gl_context() {
    if (Display* display = glXGetCurrentDisplay()) glXMakeCurrent(display, None, nullptr);
}
