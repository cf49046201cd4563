// t_decoder_semaphore: a semaphore of at most one count (initially 0) for
// the wake-ups between the GUI, decoder and unpacker threads: post sets
// the count (a second post before a wait is lost), a wait takes it.
//
// A post that comes while a wait is taking the count is merged into it; the
// waiter sees what the poster wrote before posting.
//
// Threads: any thread posts and waits.
#pragma once
#include <atomic>
#include <chrono>
#include <semaphore>

class t_decoder_semaphore {
public:
    void post() {
        // Only the post that finds no count pending releases, so the
        // semaphore never counts past one.
        if (!pending_.exchange(true, std::memory_order_acq_rel)) count_.release();
    }
    // True when the count was taken within the time; false on a time-out.
    bool wait_for(std::chrono::milliseconds time) {
        if (!count_.try_acquire_for(time)) return false;
        taken();
        return true;
    }
    void wait() {
        count_.acquire();
        taken();
    }
    // Takes a pending count without waiting; true when there was one.
    bool try_wait() {
        if (!count_.try_acquire()) return false;
        taken();
        return true;
    }

private:
    void taken() { pending_.exchange(false, std::memory_order_acq_rel); }

    std::binary_semaphore count_{0};
    std::atomic<bool> pending_{false};
};
