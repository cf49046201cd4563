// Starts a program in a process of its own that the caller does not wait
// for. The program is looked up on PATH and gets the arguments each as it
// stands (no shell, nothing split or expanded) and the caller's
// environment. A small detached waiter collects its exit status, so that it
// leaves no zombie behind.
//
// Threads: any thread.
#pragma once
#include <string>
#include <vector>

class kvn_detached_process {
public:
    // arguments[0] names the program. True when the process could be
    // started; what it does then is not looked at. False for no arguments.
    static bool start(std::vector<std::string> arguments);
};
