// Who the calling code runs as: the process and thread identifiers as the
// kernel numbers them, whether the calling thread is the process's main
// thread, and whether the process has superuser rights.
//
// Threads: any thread; every member is async-signal-safe.
#pragma once

class kvn_process_identity {
public:
    static long process_id();
    static long thread_id();
    // The main thread's identifier is the process identifier.
    static bool on_main_thread();
    // True when the effective user is the superuser (user 0).
    static bool is_superuser();
};
