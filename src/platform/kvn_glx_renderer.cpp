/*
 * Finds out whether GLX on the default screen is hardware accelerated by asking Mesa's renderer
 * query over a display connection of its own. The answer is taken once and kept; a missing
 * display, extension or entry point counts as not accelerated.
 */
#include "platform/kvn_glx_renderer.h"

#include <GL/glx.h>
#include <GL/glxext.h>

#include <cstring>

namespace {

bool extension_listed(const char* list, const char* name) {
    if (!list) return false;
    const std::size_t length = std::strlen(name);
    for (const char* at = std::strstr(list, name); at; at = std::strstr(at + 1, name)) {
        // A hit counts only as a whole space-separated word, so a name that is the beginning of a
        // longer one is passed over.
        const bool starts = at == list || at[-1] == ' ';
        const bool ends = at[length] == '\0' || at[length] == ' ';
        if (starts && ends) return true;
    }
    return false;
}

bool ask_display() {
    Display* display = XOpenDisplay(nullptr);
    if (!display) return false;
    const int screen = DefaultScreen(display);
    unsigned int accelerated = 0;
    bool answered = false;
    // The extension is checked first because glXGetProcAddressARB may return a non-null pointer
    // for a function that is not supported.
    if (extension_listed(glXQueryExtensionsString(display, screen), "GLX_MESA_query_renderer")) {
        const auto query = reinterpret_cast<PFNGLXQUERYRENDERERINTEGERMESAPROC>(
            glXGetProcAddressARB(reinterpret_cast<const GLubyte*>("glXQueryRendererIntegerMESA")));
        answered = query && query(display, screen, 0, GLX_RENDERER_ACCELERATED_MESA, &accelerated);
    }
    XCloseDisplay(display);
    return answered && accelerated != 0;
}

}  // namespace

bool kvn_glx_renderer::is_accelerated() {
    static const bool accelerated = ask_display();
    return accelerated;
}
