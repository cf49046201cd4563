// The window-system extensions of the current GL context: GLX's extension
// string for the current context's display and its default screen.
//
// Threads: the thread whose GL context is current.
#pragma once
#include <string>

// The blank-separated GLX extension names; "" when no context is current
// (or the current context does not come from GLX).
std::string kvn_glx_extension_string();

// True when name stands in the blank-separated list as a whole word (a null
// list holds nothing).
bool kvn_extension_listed(const char* list, const char* name);
