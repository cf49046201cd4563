/*
 * Turns a termination signal into a flag and one byte in a pipe, so that ordinary code can learn
 * of it by polling instead of working inside a handler. Installing creates the pipe before it
 * hooks the signals, because the handler writes to it; a waiting thread sleeps on the read end and
 * then empties it. The flag and both pipe ends are atomics since handler and threads share them,
 * while the installed mark and the saved actions are plain and belong to the installing thread.
 */
#include "platform/signals/kvn_termination_signals.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstddef>

#include "platform/signals/kvn_saved_signal_actions.h"

namespace {

static_assert(std::atomic<bool>::is_always_lock_free && std::atomic<int>::is_always_lock_free,
              "the signal handler may only touch lock-free atomics");

std::atomic<bool> close_requested{false};
std::atomic<int> pipe_read{-1};
std::atomic<int> pipe_write{-1};

bool termination_installed = false;
constinit kvn_saved_signal_actions termination_previous_actions{kvn_termination_signals::handled_signals};

void on_termination_signal(int signal) {
    // exchange returns the earlier value, so the first signal passes and the next one leaves here:
    // SIGINT, number 2, gives status 130. _exit runs no destructors or atexit functions, which a
    // handler must not start.
    if (close_requested.exchange(true)) _exit(128 + signal);  // the close hangs: end now
    // write may change errno, which the interrupted code may be about to read.
    const int saved_errno = errno;
    const char byte = static_cast<char>(signal);
    // Non-blocking: a full pipe already wakes the waiter.
    [[maybe_unused]] const ssize_t written = write(pipe_write.load(), &byte, 1);
    errno = saved_errno;
}

bool create_pipe() {
    // The pipe outlives a reset, so a later install reuses it and descriptors handed out before
    // stay valid.
    if (pipe_read.load() >= 0) return true;
    int ends[2];
    if (pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0) return false;
    pipe_read.store(ends[0]);
    pipe_write.store(ends[1]);
    return true;
}

void drain_pipe() {
    char buffer[64];
    while (read(pipe_read.load(), buffer, sizeof buffer) > 0) {
    }
}

}  // namespace

bool kvn_termination_signals::install() {
    if (termination_installed) return true;
    if (!create_pipe()) return false;
    struct sigaction action {};
    action.sa_handler = on_termination_signal;
    sigemptyset(&action.sa_mask);
    for (int signal : handled_signals) sigaddset(&action.sa_mask, signal);  // one handler runs at a time
    action.sa_flags = SA_RESTART;
    if (!termination_previous_actions.install(action)) return false;
    termination_installed = true;
    return true;
}

bool kvn_termination_signals::requested() { return close_requested.load(); }

int kvn_termination_signals::read_fd() { return pipe_read.load(); }

bool kvn_termination_signals::wait_for_request(int timeout_ms) {
    const int fd = pipe_read.load();
    if (fd < 0) return false;
    pollfd watched{fd, POLLIN, 0};
    const int ready = poll(&watched, 1, timeout_ms);
    // A poll interrupted by a signal also answers false; the byte stays in the pipe, so the next
    // call returns at once.
    if (ready <= 0 || !(watched.revents & POLLIN)) return false;
    char buffer[64];
    bool got = false;
    while (read(fd, buffer, sizeof buffer) > 0) got = true;
    return got;
}

void kvn_termination_signals::reset_for_tests() {
    if (termination_installed) {
        termination_previous_actions.restore();
        termination_installed = false;
    }
    close_requested.store(false);
    if (pipe_read.load() >= 0) drain_pipe();
}
