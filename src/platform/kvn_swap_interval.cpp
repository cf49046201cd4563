/*
 * Sets how many display refreshes a buffer swap waits for, through the first usable GLX extension
 * in the order EXT, MESA, SGI. Both public calls depend on the GLX context current on the calling
 * thread and return false without one.
 */
#include "platform/kvn_swap_interval.h"

#include <GL/glx.h>

#include <cstring>

namespace {

using swap_interval_ext = void (*)(Display*, GLXDrawable, int);
using swap_interval_plain = int (*)(int);  // MESA and SGI take the interval only

// Accepts whole names only: GLX_EXT_swap_control found inside GLX_EXT_swap_control_tear fails the
// end test, and the search goes on one character later.
bool has_extension(Display* display, const char* name) {
    const char* list = glXQueryExtensionsString(display, DefaultScreen(display));
    if (!list) return false;
    const std::size_t length = std::strlen(name);
    for (const char* at = std::strstr(list, name); at; at = std::strstr(at + 1, name)) {
        const bool starts = at == list || at[-1] == ' ';
        const bool ends = at[length] == '\0' || at[length] == ' ';
        if (starts && ends) return true;
    }
    return false;
}

template <typename F>
F lookup(const char* name) {
    return reinterpret_cast<F>(glXGetProcAddressARB(reinterpret_cast<const GLubyte*>(name)));
}

}  // namespace

bool kvn_swap_interval::supported() {
    Display* display = glXGetCurrentDisplay();
    if (!display) return false;
    return has_extension(display, "GLX_EXT_swap_control") || has_extension(display, "GLX_MESA_swap_control") ||
           has_extension(display, "GLX_SGI_swap_control");
}

bool kvn_swap_interval::set(int interval) {
    Display* display = glXGetCurrentDisplay();
    const GLXDrawable drawable = glXGetCurrentDrawable();
    if (!display || drawable == None) return false;
    if (has_extension(display, "GLX_EXT_swap_control")) {
        if (auto set_ext = lookup<swap_interval_ext>("glXSwapIntervalEXT")) {
            set_ext(display, drawable, interval);
            // This function returns nothing, so true means it was called; the MESA and SGI ones
            // report success as 0.
            return true;
        }
    }
    if (has_extension(display, "GLX_MESA_swap_control")) {
        if (auto set_mesa = lookup<swap_interval_plain>("glXSwapIntervalMESA")) return set_mesa(interval) == 0;
    }
    // SGI's version refuses 0.
    if (interval > 0 && has_extension(display, "GLX_SGI_swap_control")) {
        if (auto set_sgi = lookup<swap_interval_plain>("glXSwapIntervalSGI")) return set_sgi(interval) == 0;
    }
    return false;
}
