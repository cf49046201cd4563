/*
 * Blocks and releases threads through one mutex and condition; wakeups counts granted releases, so
 * a spurious wakeup sends the thread back to sleep.
 */
#include "media/astp_semaphore.h"

namespace astp {

Semaphore::Semaphore(int count) : count(count) {}

void Semaphore::wait() {
    std::unique_lock lock(mutex);
    if (--count < 0) {
        condition.wait(lock, [this] { return wakeups >= 1; });
        --wakeups;
    }
}

void Semaphore::signal() {
    std::lock_guard lock(mutex);
    if (count++ < 0) {
        ++wakeups;
        condition.notify_one();
    }
}

}  // namespace astp
