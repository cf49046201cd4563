/*
 * Fetches the GLX extension names and looks one up as a whole word.
 */
#include "platform/display/kvn_glx_extensions.h"

#include <GL/glx.h>

#include <cstring>

std::string kvn_glx_extension_string() {
    Display* display = glXGetCurrentDisplay();
    if (!display) return {};
    const char* list = glXQueryExtensionsString(display, DefaultScreen(display));
    return list ? std::string(list) : std::string();
}

bool kvn_extension_listed(const char* list, const char* name) {
    if (!list) return false;
    const std::size_t length = std::strlen(name);
    // A hit inside a longer word is passed over: "GLX_A" in "GLX_AB GLX_A" fails at the first
    // place and matches at the second.
    for (const char* at = std::strstr(list, name); at; at = std::strstr(at + 1, name)) {
        const bool starts = at == list || at[-1] == ' ';
        const bool ends = at[length] == '\0' || at[length] == ' ';
        if (starts && ends) return true;
    }
    return false;
}
