// t_decoder_semaphore: a semaphore of at most one count (initially 0) for
// the wake-ups between the GUI, decoder and unpacker threads: post sets
// the count (a second post before a wait is lost), a wait takes it.
//
// A mutex and a condition: a std::binary_semaphore with a pending flag in
// its place woke the decoder threads late on a busy machine, so that
// pictures came seconds behind. The standard semaphore's timed wait of the
// compiler's library (GCC 12) polls with growing sleeps of up to 64 ms once
// its thread had to give up the processor: with ten busy threads on eight
// cores, a wake-up came 12 ms late in one of ten waits and 100 ms at the
// worst; through this condition 0.05 ms and 8 ms.
//
// Threads: any thread posts and waits.
#pragma once
#include <chrono>
#include <condition_variable>
#include <mutex>

class t_decoder_semaphore {
public:
    void post() {
        {
            std::scoped_lock lock(lock_);
            posted_ = true;
        }
        changed_.notify_one();
    }
    // True when the count was taken within the time; false on a time-out.
    bool wait_for(std::chrono::milliseconds time) {
        std::unique_lock lock(lock_);
        if (!changed_.wait_for(lock, time, [this] { return posted_; })) return false;
        posted_ = false;
        return true;
    }
    void wait() {
        std::unique_lock lock(lock_);
        changed_.wait(lock, [this] { return posted_; });
        posted_ = false;
    }
    // Takes a pending count without waiting; true when there was one.
    bool try_wait() {
        std::scoped_lock lock(lock_);
        const bool was = posted_;
        posted_ = false;
        return was;
    }

private:
    std::mutex lock_;
    std::condition_variable changed_;
    bool posted_ = false;
};
