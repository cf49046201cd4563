#pragma once
// A counting semaphore: a negative count is the number of blocked threads.
// Constructed with a count of 1 it serves as a lock.

#include <condition_variable>
#include <mutex>

namespace astp {

class Semaphore {
public:
    explicit Semaphore(int count = 0);
    Semaphore(const Semaphore&) = delete;
    Semaphore& operator=(const Semaphore&) = delete;

    void wait();
    void signal();

private:
    int count;
    int wakeups = 0;
    std::mutex mutex;
    std::condition_variable condition;
};

}  // namespace astp
