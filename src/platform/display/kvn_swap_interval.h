// The swap interval of the current GL context's drawable, through GLX's
// swap-control extensions (EXT, then MESA, then SGI). The functions are
// looked up on first use.
//
// Threads: the thread whose GL context is current.
#pragma once

class kvn_swap_interval {
public:
    // True when one of the extensions is offered for the current context.
    static bool supported();

    // Sets the interval (0: no wait for the vertical blank, 1: wait for one).
    // Does nothing and returns false without an extension or a current context.
    static bool set(int interval);
};
