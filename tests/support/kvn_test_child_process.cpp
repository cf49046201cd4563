/*
 * Forks a child that runs the given function, and lets parent and child take turns by sending
 * single bytes over two pipes, one for each direction. A byte carries no meaning beyond "go on".
 * The parent must end with finish() or kill_now(), or leave the kill to the destructor; reaped_
 * makes sure that the pid is used for this only once.
 */
#include "support/kvn_test_child_process.h"

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace kvn_test {

void child_process::channel::signal() const {
    const char step = 1;
    if (write(to_parent_, &step, 1) != 1) _exit(90);
}

bool child_process::channel::wait() const {
    char step = 0;
    return read(from_parent_, &step, 1) == 1;
}

child_process::child_process(const std::function<int(const channel&)>& body) {
    int down[2];
    int up[2];
    if (pipe(down) != 0) return;
    if (pipe(up) != 0) {
        close(down[0]);
        close(down[1]);
        return;
    }
    pid_ = fork();
    if (pid_ == 0) {
        close(down[1]);
        close(up[0]);
        const channel side(down[0], up[1]);
        // _exit skips the exit handlers and stream buffers the child copied from the parent, which
        // would otherwise run or be written twice.
        _exit(body(side));
    }
    close(down[0]);
    close(up[1]);
    to_child_ = down[1];
    from_child_ = up[0];
}

child_process::~child_process() {
    if (pid_ > 0 && !reaped_) kill_now();
    if (to_child_ >= 0) close(to_child_);
    if (from_child_ >= 0) close(from_child_);
}

bool child_process::wait_signal(int timeout_ms) const {
    pollfd ready{from_child_, POLLIN, 0};
    // A child that ended also wakes poll (hang-up); the read then gets 0 bytes and the answer is
    // false before the timeout is over.
    if (poll(&ready, 1, timeout_ms) != 1) return false;
    char step = 0;
    return read(from_child_, &step, 1) == 1;
}

void child_process::go_on() const {
    const char step = 1;
    [[maybe_unused]] const auto written = write(to_child_, &step, 1);
}

void child_process::kill_now() {
    // Once reaped, the pid may belong to another process, so it must not be signalled again.
    if (pid_ <= 0 || reaped_) return;
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
    reaped_ = true;
}

int child_process::finish() {
    if (pid_ <= 0 || reaped_) return -1;
    int status = 0;
    if (waitpid(pid_, &status, 0) != pid_) return -1;
    reaped_ = true;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace kvn_test
