/*
 * Wakes sleeping workers through their own semaphores; one lock covers flag and list, so a sleeper
 * is either refused or released later.
 */
#include "media/cache/astp_wakeup_event.h"

namespace astp {

void WakeupEvent::notify(bool set) {
    std::scoped_lock lock(guard);
    if (set) is_set = true;
    for (std::counting_semaphore<>* waiter : waiters) waiter->release();
    waiters.clear();
}

bool WakeupEvent::register_sleeper(std::counting_semaphore<>& own) {
    std::scoped_lock lock(guard);
    if (is_set) return false;
    waiters.push_back(&own);
    return true;
}

}  // namespace astp
