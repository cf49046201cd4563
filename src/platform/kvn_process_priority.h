// Raises the priority of the program above normal: its nice value goes down
// by raise_step (not below the system's highest priority, -20). Lowering a
// nice value needs a privilege (CAP_SYS_NICE or a matching RLIMIT_NICE), so
// a refusal is the normal answer for a user without one.
//
// On Linux the nice value belongs to each thread: the call changes the
// calling thread, and threads it starts afterwards inherit the value. Call
// it early on the GUI thread, before the program starts its workers.
//
// Threads: any thread (it changes that thread only).
#pragma once
#include <string>

struct kvn_priority_answer {
    bool raised = false;
    int error_number = 0;  // errno of the refusal; 0 when raised
    std::string error;     // its text; empty when raised
};

class kvn_process_priority {
public:
    static constexpr int raise_step = 5;
    static constexpr int highest_nice = -20;

    static kvn_priority_answer raise_above_normal();
};
