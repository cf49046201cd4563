// kvn_wake_pipe: a self-pipe that stops a receive thread blocked in poll().
// The thread polls read_end() beside its socket (or waits in
// wait_for_datagrams); another thread calls wake() and then joins it. Both
// ends are non-blocking and closed on exec.
//
// Threads: open, close and destroy on the thread that owns the receive
// thread; wake() from that thread too (before the join); the receive thread
// only polls read_end().
#pragma once

class kvn_wake_pipe {
public:
    kvn_wake_pipe() = default;
    ~kvn_wake_pipe();
    kvn_wake_pipe(const kvn_wake_pipe&) = delete;
    kvn_wake_pipe& operator=(const kvn_wake_pipe&) = delete;

    // Makes the pipe (closing one made before). False with errno set when
    // the system refused.
    bool open();
    void close();
    bool is_open() const { return read_ >= 0; }

    // Makes read_end() readable; stays so until the pipe is closed.
    void wake();
    int read_end() const { return read_; }

    // Blocks until the socket has something to read (true), or until the
    // pipe was woken or the wait failed (false: the thread ends). Retries
    // when a signal interrupts the wait. For the receive thread.
    bool wait_for_datagrams(int socket) const;

private:
    int read_ = -1;
    int write_ = -1;
};
