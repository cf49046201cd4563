// SIGTERM and SIGINT end the program through its normal close (the main
// frame closes as if the operator had asked). The handlers only set a flag
// and write one byte to a pipe (both async-signal-safe); a thread of the
// application waits on the pipe and hands the close to the GUI thread.
//
// A second signal while a close is already requested ends the process at
// once with the status 128 + signal, so a close that hangs stays killable.
//
// Threads: install and reset_for_tests on one thread while no other thread
// waits; requested, read_fd and wait_for_request on any thread.
#pragma once
#include <signal.h>

class kvn_termination_signals {
public:
    static constexpr int handled_signals[] = {SIGTERM, SIGINT};

    // Creates the pipe (once per process) and installs the handlers. False
    // when the pipe or a handler cannot be set up; errno tells why. Calling
    // it again while installed does nothing and answers true.
    static bool install();

    // True once a handled signal arrived since install (or the last reset).
    static bool requested();

    // The end of the pipe that becomes readable when a signal arrived;
    // -1 before install.
    static int read_fd();

    // Waits up to timeout_ms for a signal's byte and takes every byte that
    // is there. True when at least one was there.
    static bool wait_for_request(int timeout_ms);

    // Puts back the handlers found at install, clears the flag and empties
    // the pipe (which stays open). For tests; no thread may be waiting.
    static void reset_for_tests();
};
