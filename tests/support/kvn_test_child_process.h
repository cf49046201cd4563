// A forked child process for tests of what several processes share: the
// child runs a function and ends with its answer as exit code; the two sides
// step through a test with one-byte messages over two pipes. The child must
// not use the test framework (its assertions would report in the child).
#pragma once
#include <sys/types.h>

#include <functional>

namespace kvn_test {

class child_process {
public:
    // The child's side: wait for and send steps.
    class channel {
    public:
        channel(int from_parent, int to_parent) : from_parent_(from_parent), to_parent_(to_parent) {}
        // Tells the parent a step is done.
        void signal() const;
        // Waits until the parent says go on; false when the parent went away.
        bool wait() const;

    private:
        int from_parent_;
        int to_parent_;
    };

    // Forks; the child runs body and ends with its answer (0 good).
    explicit child_process(const std::function<int(const channel&)>& body);
    // Kills a child still running and reaps it.
    ~child_process();
    child_process(const child_process&) = delete;
    child_process& operator=(const child_process&) = delete;

    pid_t pid() const { return pid_; }
    bool started() const { return pid_ > 0; }
    // Waits at most timeout_ms for the child's next signal.
    bool wait_signal(int timeout_ms = 10000) const;
    // Lets the child's next wait go on.
    void go_on() const;
    // Kills the child with SIGKILL and reaps it.
    void kill_now();
    // The child's exit code after it ended (-1: killed or not reaped).
    int finish();

private:
    pid_t pid_ = -1;
    int to_child_ = -1;
    int from_child_ = -1;
    bool reaped_ = false;
};

}  // namespace kvn_test
