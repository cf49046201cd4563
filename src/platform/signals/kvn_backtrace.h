// The calling thread's call stack, written the way crash reports show it:
// one frame per line, "module(symbol+offset) [address]" (frames of the
// program itself carry a symbol only when it exports its symbols, else the
// offset in the module).
//
// Threads: any thread. load_unwinder runs in normal context, once before a
// signal handler may call write_to; write_to is then async-signal-safe.
#pragma once

class kvn_backtrace {
public:
    static constexpr int max_frames = 128;

    // Loads the unwinder; the first backtrace of a process does that, and a
    // signal handler must not be the one.
    static void load_unwinder();

    // Writes up to max_frames frames of the calling thread's stack to the
    // open file; returns how many (0: none could be taken).
    static int write_to(int fd);
};
