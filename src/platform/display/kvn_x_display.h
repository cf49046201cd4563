// A connection to an X display that closes itself when it goes.
//
// Threads: a connection is used by the thread that opened it.
#pragma once
#include <X11/Xlib.h>

#include <memory>

struct kvn_x_display_closer {
    void operator()(Display* display) const { XCloseDisplay(display); }
};

using kvn_x_display = std::unique_ptr<Display, kvn_x_display_closer>;
