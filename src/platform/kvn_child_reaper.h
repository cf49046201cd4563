// Collects the exit status of child processes that nobody waits for, so
// that they leave no zombie behind, on one thread of its own: handing a
// child over costs the caller a few system calls instead of a thread.
// The thread watches a process descriptor per child and reaps each child
// as it ends; it is joined when the reaper goes (children still running
// then are no longer watched).
//
// Threads: adopt from any thread; the reaper's own thread does the rest.
#pragma once
#include <sys/types.h>

#include <mutex>
#include <thread>
#include <vector>

class kvn_child_reaper {
public:
    kvn_child_reaper();
    ~kvn_child_reaper();
    kvn_child_reaper(const kvn_child_reaper&) = delete;
    kvn_child_reaper& operator=(const kvn_child_reaper&) = delete;

    // Takes the child (of this process) over. False when it cannot watch
    // it (no process descriptor, no thread): the caller reaps it itself.
    bool adopt(pid_t child);

private:
    struct watched {
        pid_t child;
        int descriptor;
    };
    void run();
    // Reaps the children that ended, without waiting, then rests briefly.
    static void sweep(std::vector<watched>& children);
    // Wakes the thread: a child was handed over or the reaper goes.
    void wake();

    int wake_descriptor_ = -1;
    std::mutex lock_;
    std::vector<watched> handed_over_;  // under lock_, until the thread takes them
    bool stopping_ = false;             // under lock_
    std::thread thread_;
};
