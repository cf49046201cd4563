/*
 * Returns the GLX extensions of the calling thread's current display, or an empty text when no
 * context is current.
 */
#include "platform/kvn_glx_extensions.h"

#include <GL/glx.h>

std::string kvn_glx_extension_string() {
    Display* display = glXGetCurrentDisplay();
    if (!display) return {};
    const char* list = glXQueryExtensionsString(display, DefaultScreen(display));
    return list ? std::string(list) : std::string();
}
