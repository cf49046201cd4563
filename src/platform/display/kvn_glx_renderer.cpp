/*
 * Asks GLX over a short-lived connection whether the renderer is accelerated.
 */
#include "platform/display/kvn_glx_renderer.h"

#include "platform/display/kvn_glx_extensions.h"

#include <GL/glx.h>
#include <GL/glxext.h>

namespace {

bool ask_display() {
    Display* display = XOpenDisplay(nullptr);
    if (!display) return false;
    const int screen = DefaultScreen(display);
    unsigned int accelerated = 0;
    bool answered = false;
    // Checked before the lookup because glXGetProcAddressARB can return a non-null pointer even
    // for a function that isn't supported.
    if (kvn_extension_listed(glXQueryExtensionsString(display, screen), "GLX_MESA_query_renderer")) {
        const auto query = reinterpret_cast<PFNGLXQUERYRENDERERINTEGERMESAPROC>(
            glXGetProcAddressARB(reinterpret_cast<const GLubyte*>("glXQueryRendererIntegerMESA")));
        answered = query && query(display, screen, 0, GLX_RENDERER_ACCELERATED_MESA, &accelerated);
    }
    XCloseDisplay(display);
    return answered && accelerated != 0;
}

}  // namespace

bool kvn_glx_renderer::is_accelerated() {
    // Initialised once, even with concurrent first callers; a failed query is kept as false too.
    static const bool accelerated = ask_display();
    return accelerated;
}
