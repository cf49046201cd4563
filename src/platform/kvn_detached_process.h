// Starts a program in a process of its own that the caller does not wait
// for. The program gets the arguments each as it stands (no shell, nothing
// split or expanded) and the caller's environment; its standard input,
// output and error are the null device, so that a chatty program never
// blocks on a stream nobody reads. The reaper the request names collects
// its exit status, or else a small detached waiter, so that it leaves no
// zombie behind.
//
// A working folder given with the request is entered by the child only:
// the caller's own working folder never changes, so other threads' relative
// paths keep their meaning while a program starts.
//
// Threads: any thread.
#pragma once
#include <string>
#include <vector>

class kvn_child_reaper;

class kvn_detached_process {
public:
    // What a start is asked for. arguments[0] names the program.
    struct request {
        std::vector<std::string> arguments;
        // The child's working folder; empty: the caller's.
        std::string folder;
        // Whether a program name without a '/' is looked up on PATH; false
        // takes arguments[0] as a path as it stands.
        bool search_path = true;
        // Reaps the child when given (it must outlive the start).
        kvn_child_reaper* reaper = nullptr;
    };
    enum class outcome {
        started,
        // The folder does not exist, is no folder or cannot be entered;
        // nothing was started.
        folder_unusable,
        // No arguments, or the program could not be started.
        start_failed,
    };

    // The program is looked up on PATH and runs in the caller's folder.
    // True when the process could be started; what it does then is not
    // looked at. False for no arguments.
    static bool start(std::vector<std::string> arguments);
    static outcome start(const request& asked);
};
