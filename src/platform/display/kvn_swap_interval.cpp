/*
 * Sets how many vertical blanks a buffer swap waits for, using whichever GLX swap-control
 * extension the current display lists. Both public calls start from the display current on the
 * calling thread and give up without one. An extension's name is checked before its function is
 * looked up, because glXGetProcAddressARB may return a non-null pointer for a function the driver
 * does not support. Nothing is cached between calls.
 */
#include "platform/display/kvn_swap_interval.h"

#include "platform/display/kvn_glx_extensions.h"

#include <GL/glx.h>

namespace {

using swap_interval_ext = void (*)(Display*, GLXDrawable, int);
using swap_interval_plain = int (*)(int);  // MESA and SGI take the interval only

bool has_extension(Display* display, const char* name) {
    const char* list = glXQueryExtensionsString(display, DefaultScreen(display));
    return kvn_extension_listed(list, name);
}

template <typename F>
F lookup(const char* name) {
    return reinterpret_cast<F>(glXGetProcAddressARB(reinterpret_cast<const GLubyte*>(name)));
}

}  // namespace

// Looks only at the extension lists, so set() can still return false afterwards, for example for
// interval 0 when SGI's extension is the only one.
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
            // The EXT function returns nothing, so true here means only that the request was made.
            set_ext(display, drawable, interval);
            return true;
        }
    }
    if (has_extension(display, "GLX_MESA_swap_control")) {
        // A MESA function that is found decides the result: a non-zero answer is returned as false
        // and SGI is not tried.
        if (auto set_mesa = lookup<swap_interval_plain>("glXSwapIntervalMESA")) return set_mesa(interval) == 0;
    }
    // SGI's version refuses 0.
    if (interval > 0 && has_extension(display, "GLX_SGI_swap_control")) {
        if (auto set_sgi = lookup<swap_interval_plain>("glXSwapIntervalSGI")) return set_sgi(interval) == 0;
    }
    return false;
}
