// The priority of the calling thread on the toolkit's scale of 0 to 100
// (50 normal): below 50 the thread's nice value goes up (10 gives 15, 20
// gives 11), which needs no privilege; 50 and above leave it unchanged.
// Threads the calling thread starts afterwards inherit the value.
//
// Threads: any thread (it changes that thread only).
#pragma once

class kvn_thread_priority {
public:
    // True when the nice value now matches the priority.
    static bool lower_calling_thread(int toolkit_priority);
};
